// The console harness under wine: its script and result in a temporary
// directory, its console a pseudo-terminal read all along, its dumps read
// back; the Linux build's screen turned into the same cells.
#include "windows/WineHarness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "terminal/CellStyle.h"

namespace quor::test {

namespace {

// A variable set to the empty string counts as unset, so both cases give the fallback.
std::string FromEnvironment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

std::string HarnessExe() {
  return WindowsBuildDir() + "/tests/windows/quor-ConsoleHarness.exe";
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string WindowsBuildDir() {
  return FromEnvironment("QUOR_WINDOWS_BUILD", QUOR_WINDOWS_BUILD_DEFAULT);
}

// Only quor.exe and the console harness are looked for; the board peer that StartWinePeer runs is
// not part of this check.
testing::AssertionResult WindowsBuildPresent() {
  if (Exists(WindowsBuildDir() + "/quor.exe") && Exists(HarnessExe())) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no Windows build in " << WindowsBuildDir() << " (make windows)";
}

std::string QuorExe() {
  return WinePath(WindowsBuildDir() + "/quor.exe");
}

// Needs an absolute path: "/tmp/a" becomes "Z:\tmp\a", while a relative one would lack the
// backslash after the drive.
std::string WinePath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Success means only that the run was set up; how the script fared comes from HarnessOk.
testing::AssertionResult StartHarness(HarnessRun& run, const std::vector<std::string>& script, int rows, int cols) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/quor-wine-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return testing::AssertionFailure() << "no temporary directory";
  run.Dir = pattern;
  std::ofstream file(run.Dir + "/script");
  for (const std::string& line : script) file << line << "\n";
  // Closed before wine starts, so that the buffered lines are in the file when the harness reads
  // it.
  file.close();
  PtyOptions options;
  options.Rows = rows;
  options.Cols = cols;
  // The program is named by its Linux path, but the harness opens the script and result itself and
  // needs them as wine names them.
  run.Wine = PtyStart({"wine", HarnessExe(), WinePath(run.Dir + "/script"), WinePath(run.Dir + "/result")}, options);
  return testing::AssertionSuccess();
}

// Deletes the run's directory whatever the outcome, so call it once per run and read anything kept
// there beforehand.
testing::AssertionResult HarnessOk(HarnessRun& run, int timeoutMs) {
  const int code = PtyWaitExit(*run.Wine, timeoutMs);
  std::ifstream file(run.Dir + "/result");
  std::string result((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (result.empty()) result = "the harness left no result (exit " + std::to_string(code) + ")";
  std::system(("rm -rf '" + run.Dir + "'").c_str());
  // The match is exact: any other text is the failure message, and the exit code shows only when
  // the result is empty.
  if (result == "ok\n") return testing::AssertionSuccess();
  return testing::AssertionFailure() << result;
}

// Time is counted in slices, so 20000 ms allows 1000 of them, and time spent inside the condition
// is not counted.
bool WaitDraining(HarnessRun& run, const std::function<bool()>& condition, int timeoutMs) {
  constexpr int SliceMs = 20;
  for (int spent = 0; spent < timeoutMs; spent += SliceMs) {
    if (condition()) return true;
    // Reads what wine wrote meanwhile; the check never holds.
    (void)PtyWaitUntil(*run.Wine, [](PtyProcess&) { return false; }, SliceMs);
  }
  // The last slice may have made the condition true; with a timeout of 0 this is the only check.
  return condition();
}

// The arguments go through unchanged, so paths among them must already be in WinePath's form.
bool StartWinePeer(Peer& peer, const std::vector<std::string>& args) {
  std::vector<std::string> command = {"wine", WindowsBuildDir() + "/tests/windows/quor-BoardPeer.exe"};
  command.insert(command.end(), args.begin(), args.end());
  return peer.StartCommand(command);
}

// The dump is little-endian 16-bit numbers: rows, columns, then a glyph and an attribute per cell,
// so 25 x 80 takes 4 + 2000 * 4 = 8004 bytes. A missing or too short file gives a 0 x 0 screen.
ConsoleScreen ReadDump(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ConsoleScreen screen;
  auto at = [&](size_t i) { return static_cast<unsigned>(bytes[i] | (bytes[i + 1] << 8)); };
  if (bytes.size() < 4) return screen;
  screen.Rows = static_cast<int>(at(0));
  screen.Cols = static_cast<int>(at(2));
  // An incomplete last cell is dropped; ScreenDifferences then sees the differing cell count.
  for (size_t i = 4; i + 3 < bytes.size(); i += 4) {
    screen.Cells.push_back({static_cast<char32_t>(at(i)), static_cast<uint8_t>(at(i + 2))});
  }
  return screen;
}

ConsoleScreen FromTerminal(PtyProcess& p, int rows, int cols) {
  ConsoleScreen screen{rows, cols, {}};
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const VtCell cell = PtyCell(p, col, row);
      // The terminal's colour numbers are red-green-blue, the PC's
      // blue-green-red: the same swap both ways.
      const int fg = cell.Fg < 0 ? 7 : CursesColour(static_cast<uint8_t>(cell.Fg));
      const int bg = cell.Bg < 0 ? 0 : CursesColour(static_cast<uint8_t>(cell.Bg));
      // Foreground in bits 0-3, background in 4-6, blink in 7: 14 on 1, blinking, is 0x9E. The
      // mask keeps a bright background out of the blink bit.
      const uint8_t attr = static_cast<uint8_t>(fg | (bg & 7) << 4 | (cell.Blink ? 0x80 : 0));
      // A cell with no character becomes a space, so it equals a blank in a dump.
      screen.Cells.push_back({cell.Ch == 0 ? U' ' : cell.Ch, attr});
    }
  }
  return screen;
}

std::string ScreenDifferences(const ConsoleScreen& want, const ConsoleScreen& got) {
  std::ostringstream out;
  if (want.Rows != got.Rows || want.Cols != got.Cols || want.Cells.size() != got.Cells.size()) {
    out << "size " << got.Cols << "x" << got.Rows << ", not " << want.Cols << "x" << want.Rows;
    return out.str();
  }
  int shown = 0;
  // Stops after 20 differences to keep the message readable.
  for (size_t i = 0; i < want.Cells.size() && shown < 20; ++i) {
    if (want.Cells[i] == got.Cells[i]) continue;
    // Cells run row by row: index 165 at 80 columns is column 6, row 3. Hex stays set on the
    // stream, hence the std::dec at the end for the next position.
    out << "col " << i % want.Cols + 1 << " row " << i / want.Cols + 1 << ": U+" << std::hex
        << static_cast<unsigned>(got.Cells[i].Ch) << " attr " << static_cast<unsigned>(got.Cells[i].Attr)
        << ", not U+" << static_cast<unsigned>(want.Cells[i].Ch) << " attr "
        << static_cast<unsigned>(want.Cells[i].Attr) << std::dec << "\n";
    ++shown;
  }
  return out.str();
}

}  // namespace quor::test
