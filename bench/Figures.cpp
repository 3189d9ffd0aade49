// `make bench`: what the real program costs on boards made here, measured
// in one run against cat, dd and floor programs on the same files, medians
// of interleaved rounds; what it sends the terminal against the least the
// screens need, and its write calls as strace sees them. Each figure with
// its target as a PASS or FAIL line. Exit code 1 when a figure fails.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Boards.h"
#include "support/BoardWriter.h"
#include "support/PtyScreen.h"

extern char** environ;

namespace quor::test {
namespace {

constexpr int Rounds = 9;
constexpr int OfferRounds = 3;
constexpr long SmallScanHeaders = 1000;
constexpr long ScanHeaders = 1000000;
constexpr long HugeScanHeaders = 16000000;  // 5.2 GB
constexpr long OfferEvery = 1000;
constexpr int ManyBases = 10000;
constexpr int VeryManyBases = 100000;
constexpr int ChurnBases = 3000;
constexpr int ChurnEveryMs = 10;
constexpr int PageRows = 18;  // text rows of one page on a 25-row screen
constexpr int EscRounds = 9;

constexpr double ScanTarget = 1.10;      // x cat, 1,000,000 headers
constexpr double HugeScanTarget = 1.05;  // x cat, 16,000,000 headers
constexpr double StartupTarget = 1.3;    // x a bare ncurses program
constexpr double ResidentTargetMiB = 4.5;
constexpr double ResidentFlatMiB = 0.25;  // the most the peak may grow from 1,000 headers on
constexpr double FloorTarget = 1.5;       // x the floor program
constexpr double ChurnTarget = 1.5;       // x the same board with no node at work
constexpr size_t ScanBytesTarget = 64 * 1024;
constexpr size_t ToggleBytesTarget = 200;
constexpr double OfferBytesFactor = 2.0;  // x the least, + OfferBytesSlack
constexpr double OfferBytesSlack = 16;
constexpr double FlipWritesTarget = 2;
constexpr double EscTargetMs = 35;

// What one run of a program cost, as quor-measure saw it.
struct Cost {
  double WallMs = 0;
  double CpuMs = 0;
  long ResidentKib = 0;
  int Exit = -1;
  size_t TerminalBytes = 0;  // runs in a pseudo-terminal only
  bool Driven = true;        // the keys reached every screen they were meant for
};

std::string ProgramDir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string self(path, static_cast<size_t>(n));
  return self.substr(0, self.rfind('/'));
}

std::string Quor() {
  return ProgramDir() + "/quor";
}
std::string Measure() {
  return ProgramDir() + "/quor-measure";
}
std::string Floor() {
  return ProgramDir() + "/quor-floor";
}
std::string FloorScreen() {
  return ProgramDir() + "/quor-floor-screen";
}

// A directory in the build tree, for a board too large for /tmp; removed
// with everything in it at the end of its scope.
struct BuildTreeDir {
  std::string Path;
  BuildTreeDir() {
    std::string pattern = ProgramDir() + "/bench-board-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) Path = pattern;
  }
  ~BuildTreeDir() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  BuildTreeDir(const BuildTreeDir&) = delete;
  BuildTreeDir& operator=(const BuildTreeDir&) = delete;
};

double FreeGiB(const std::string& path) {
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return 0;
  return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize) / (1024.0 * 1024 * 1024);
}

bool ReadCost(const std::string& file, Cost& cost) {
  std::FILE* in = std::fopen(file.c_str(), "r");
  if (in == nullptr) return false;
  long long wall = 0, user = 0, system = 0;
  long resident = 0;
  int exit = -1;
  const bool ok = std::fscanf(in, "%lld %lld %lld %ld %d", &wall, &user, &system, &resident, &exit) == 5;
  std::fclose(in);
  cost.WallMs = static_cast<double>(wall) / 1e6;
  cost.CpuMs = static_cast<double>(user + system) / 1e3;
  cost.ResidentKib = resident;
  cost.Exit = exit;
  return ok;
}

// cat, dd: output and errors to /dev/null.
Cost RunQuiet(const std::string& costFile, const std::vector<std::string>& command) {
  std::vector<std::string> all = {Measure(), costFile, "--quiet"};
  all.insert(all.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Cost cost;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return cost;
  int status = 0;
  waitpid(pid, &status, 0);
  ReadCost(costFile, cost);
  return cost;
}

// A program in a pseudo-terminal; `drive` types the keys as the screens
// they are meant for come up. The output is read as it comes.
Cost RunCommandInPty(const std::string& costFile, const std::vector<std::string>& command,
                     const std::function<bool(PtyProcess&)>& drive = nullptr) {
  Cost cost;
  std::vector<std::string> all = {Measure(), costFile};
  all.insert(all.end(), command.begin(), command.end());
  auto p = PtyStart(all);
  if (drive) cost.Driven = drive(*p);
  if (PtyWaitExit(*p, 120000) < 0) cost.Driven = false;
  cost.TerminalBytes = PtyOutput(*p).size();
  if (!ReadCost(costFile, cost)) cost.Driven = false;
  return cost;
}

// Quor on a board, the same way.
Cost RunInPty(const std::string& costFile, const BoardPaths& board,
              const std::function<bool(PtyProcess&)>& drive = nullptr) {
  return RunCommandInPty(costFile, {Quor(), board.BoardDir}, drive);
}

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// From the start of a program in a pseudo-terminal until its first screen
// is there: until `last`, the words the screen ends with, have come. Once
// it has been quiet a while (waiting for a key) it is sent `quit`, and must
// end with 0.
struct FirstScreen {
  double Ms = 0;
  bool Ran = false;
};

FirstScreen TimeFirstScreen(const std::vector<std::string>& command, const std::string& last, const std::string& quit) {
  FirstScreen result;
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    if (entry.rfind("TERM=", 0) != 0 && entry.rfind("LANG=", 0) != 0 && entry.rfind("LC_", 0) != 0) {
      env.emplace_back(entry);
    }
  }
  std::vector<char*> envp, argp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = command;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1, slave = -1;
  char slaveName[256];
  if (openpty(&master, &slave, slaveName, nullptr, &size) != 0) return result;
  close(slave);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // Spawned, not forked: what a fork of this large process costs is no part
  // of either program's start. In a session of its own, the terminal opened
  // first becomes its controlling one.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, slaveName, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  pid_t pid = -1;
  const double start = NowMs();
  const int spawned = posix_spawn(&pid, argp[0], &actions, &attr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    close(master);
    return result;
  }
  char buffer[65536];
  std::string output;
  bool seen = false, sent = false;
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    // Quiet this long: the program waits for its key.
    const int polled = poll(&ready, 1, seen && !sent ? 100 : 30000);
    if (polled == 0 && seen && !sent) {
      sent = write(master, quit.data(), quit.size()) == static_cast<ssize_t>(quit.size());
      continue;
    }
    if (polled <= 0) break;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the program has ended
    if (seen) continue;
    output.append(buffer, static_cast<size_t>(n));
    if (output.find(last) == std::string::npos) continue;
    result.Ms = NowMs() - start;
    seen = true;
  }
  close(master);
  int status = 0;
  if (!sent) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  result.Ran = seen && sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// Another node at work in a directory, in a process of its own: every
// ChurnEveryMs a file is made there and the one made before is removed.
struct Churn {
  pid_t Pid = -1;
  std::string Dir;
};

std::string ChurnFile(const std::string& dir, int k) {
  return dir + "NODE" + std::to_string(k % 2) + ".TMP";
}

Churn StartChurn(const std::string& dir) {
  Churn churn{-1, dir};
  churn.Pid = fork();
  if (churn.Pid == 0) {
    for (int k = 0;; ++k) {
      const int fd = open(ChurnFile(dir, k).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
      unlink(ChurnFile(dir, k + 1).c_str());
      timespec step{0, ChurnEveryMs * 1000000L};
      nanosleep(&step, nullptr);
    }
  }
  // Until its first file is there: the directory changes from the start.
  for (int turn = 0; turn < 1000 && access(ChurnFile(dir, 0).c_str(), F_OK) != 0; ++turn) {
    timespec step{0, 1000000L};
    nanosleep(&step, nullptr);
  }
  return churn;
}

void StopChurn(Churn& churn) {
  if (churn.Pid <= 0) return;
  kill(churn.Pid, SIGKILL);
  waitpid(churn.Pid, nullptr, 0);
  unlink(ChurnFile(churn.Dir, 0).c_str());
  unlink(ChurnFile(churn.Dir, 1).c_str());
  churn.Pid = -1;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename F>
double MedianOf(const std::vector<Cost>& costs, F field) {
  std::vector<double> values;
  for (const Cost& cost : costs) values.push_back(field(cost));
  return Median(values);
}

double Wall(const Cost& c) {
  return c.WallMs;
}
double Cpu(const Cost& c) {
  return c.CpuMs;
}

long PeakKib(const std::vector<Cost>& costs) {
  long peak = 0;
  for (const Cost& c : costs) peak = std::max(peak, c.ResidentKib);
  return peak;
}

// The header files of a board that are there, one per line, for the floor.
std::string FloorList(const std::string& file, const BoardPaths& board) {
  std::ofstream out(file);
  for (const std::string& path : board.HeaderFiles) {
    if (access(path.c_str(), F_OK) == 0) out << path << '\n';
  }
  return file;
}

// One waiting header whose text is a colour code every few characters.
BoardPaths ColouredTextBoard(const std::string& root, size_t& pageGlyphBytes, std::string& lastPageLine) {
  HeaderSpec header;
  header.FromName = "Sender";
  header.ToName = "All";
  header.Subject = "Subject-Page";
  header.StatusFlags = 4;
  pageGlyphBytes = 0;
  for (int line = 0; line < PageRows + 12; ++line) {
    std::string text, shown;
    for (int word = 0; word < 11; ++word) {
      char code[8];
      if (word % 2 == 0) {
        std::snprintf(code, sizeof code, "|%02d", 1 + (line + word) % 15);
      } else {
        std::snprintf(code, sizeof code, "^%d", (line + word) % 10);
      }
      char glyphs[16];
      std::snprintf(glyphs, sizeof glyphs, "w%02d-%02d ", line, word);
      text += code;
      text += glyphs;
      shown += glyphs;
    }
    header.Lines.push_back(text);
    if (line < PageRows) pageGlyphBytes += shown.size();
    if (line == PageRows - 1) lastPageLine = shown.substr(0, shown.size() - 1);
  }
  BoardSpec layout;
  BaseSpec base;
  base.Name = "Page";
  base.File = "PAGE";
  base.Headers = {header};
  layout.Bases.push_back(base);
  return WriteBoard(root, layout);
}

// The offers C goes between, each this far from the one before it: in the
// first base's header file, then the first header of the next base, then
// of the base 1,000 bases on (the bases between hold nothing waiting).
struct OfferStep {
  const char* Distance;  // for the line
  const char* Subject;
};
constexpr int OfferCount = 7;
const OfferStep OfferSteps[OfferCount] = {
    {"", "First post!"},
    {"1 header", "Door games?"},
    {"100 headers", "Re: Door games?"},
    {"10,000 headers", "New file area"},
    {"1,000,000 headers", "Net mail is down"},
    {"1 base", "Long subjects are cut"},
    {"1,000 bases", "Far away at last"},
};
const long OfferIndex[5] = {0, 1, 101, 10101, 1010101};  // records of the first base's offers
constexpr int BasesBetween = 999;

HeaderSpec OfferHeader(int i) {
  const char* from[] = {"Mara Quist", "Dex Fenwick", "Sysop", "Lou Oberlin", "Ann", "Theodore Vasquez-Lund", "Io"};
  const char* to[] = {"All", "Sysop", "Mara Quist", "All", "Dex Fenwick", "Everybody", "Sysop"};
  HeaderSpec header;
  header.FromName = from[i];
  header.ToName = to[i];
  header.Subject = OfferSteps[i].Subject;
  header.ODate = "0" + std::to_string(1 + i) + "/1" + std::to_string(i) + "/97";
  header.PDate = 860000000 + i * 7777777;
  header.Day = static_cast<uint8_t>(i % 7);
  header.NumReplies = static_cast<uint16_t>(i * 3);
  header.StatusFlags = static_cast<uint8_t>(i % 2 == 0 ? 4 : 4 | 64);
  for (int line = 0; line <= i * 2; ++line) header.Lines.push_back("Line " + std::to_string(line));
  return header;
}

BaseSpec OfferBase(const std::string& name, const std::string& file, const HeaderSpec& header) {
  BaseSpec base;
  base.Name = name;
  base.File = file;
  base.Headers = {header};
  return base;
}

BoardPaths OffersBoard(const std::string& root) {
  HeaderSpec seen;
  seen.FromName = "Sender";
  seen.ToName = "All";
  seen.Subject = "Seen";
  seen.Lines = {"hello"};
  BoardSpec layout;
  BaseSpec first;
  first.Name = "|11General |15Chat";
  first.File = "GENERAL";
  first.Headers = {seen};
  for (int i = 0; i < 5; ++i) first.Headers.push_back(OfferHeader(i));
  layout.Bases.push_back(first);
  layout.Bases.push_back(OfferBase("|14Second", "SECOND", OfferHeader(5)));
  for (int k = 0; k < BasesBetween; ++k) {
    char file[16];
    std::snprintf(file, sizeof file, "B%04d", k);
    layout.Bases.push_back(OfferBase(std::string("Between ") + file, file, seen));
  }
  layout.Bases.push_back(OfferBase("|10Far", "FAR", OfferHeader(6)));
  BoardPaths paths = WriteBoard(root, layout);

  // The first base's offers spread out, as the board writer made them.
  const std::vector<uint8_t> written = ReadFileBytes(paths.HeaderFiles[0]);
  if (written.size() < 6 * HeaderBytes) return paths;
  const std::vector<uint8_t> filler(written.begin(), written.begin() + HeaderBytes);
  std::vector<PlacedHeader> placed;
  for (int i = 0; i < 5; ++i) {
    const auto at = written.begin() + static_cast<long>((1 + i) * HeaderBytes);
    placed.push_back({OfferIndex[i], {at, at + HeaderBytes}});
  }
  SpreadHeaders(paths.HeaderFiles[0], OfferIndex[4] + 1, filler, placed);
  return paths;
}

size_t DigitCount(int n) {
  return std::to_string(n).size();
}

size_t LookBytes(const VtCell& cell) {
  // ESC [ params m: the colours two digits each (3X or 9X, 4X), an
  // attribute one, separated by semicolons.
  size_t params = 2;
  for (bool on : {cell.Bold, cell.Blink, cell.Underline, cell.Reverse}) params += on ? 1 : 0;
  return 3 + 2 * 2 + (params - 2) + (params - 1);
}

size_t GlyphBytes(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

bool SameLook(const VtCell& a, const VtCell& b) {
  return a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold && a.Blink == b.Blink && a.Underline == b.Underline &&
         a.Reverse == b.Reverse;
}

struct ScreenShot {
  std::vector<VtCell> Cells;
  int Cols, Rows;
  int CursorCol, CursorRow;
  bool CursorVisible;
};

ScreenShot Shoot(PtyProcess& p, int cols, int rows) {
  return {PtyCells(p), cols, rows, PtyCursorCol(p), PtyCursorRow(p), PtyCursorVisible(p)};
}

// The least a terminal must be sent to turn one screen into the other: each
// run of cells that differ reached with one cursor address, each change of
// look with one SGR sequence, each glyph in UTF-8, and the cursor put where
// it now stands.
size_t LeastBytes(const ScreenShot& before, const ScreenShot& after) {
  size_t bytes = 0;
  const VtCell* look = nullptr;
  int col = 0, row = 0;  // where the cursor stands after what was sent
  for (int r = 1; r <= after.Rows; ++r) {
    for (int c = 1; c <= after.Cols; ++c) {
      const size_t i = static_cast<size_t>((r - 1) * after.Cols + (c - 1));
      const VtCell& now = after.Cells[i];
      if (now == before.Cells[i]) continue;
      if (r != row || c != col) bytes += 4 + DigitCount(r) + DigitCount(c);
      if (look == nullptr || !SameLook(*look, now)) bytes += LookBytes(now);
      look = &now;
      bytes += GlyphBytes(now.Ch == 0 ? U' ' : now.Ch);
      row = r;
      col = c + 1;
    }
  }
  const bool sent = row != 0;
  const bool moved = after.CursorRow != before.CursorRow || after.CursorCol != before.CursorCol;
  if (sent ? after.CursorRow != row || after.CursorCol != col : moved) {
    bytes += 4 + DigitCount(after.CursorRow) + DigitCount(after.CursorCol);
  }
  if (after.CursorVisible != before.CursorVisible) bytes += 6;
  return bytes;
}

// The menu is up for the header with this subject.
bool WaitForOffer(PtyProcess& p, const std::string& subject) {
  return PtyWaitForText(p, subject, 30000) && PtyWaitForText(p, "Select your choice", 30000);
}

// Bytes the program writes after `keys`, until it has been quiet a while.
size_t BytesFor(PtyProcess& p, std::string_view keys, const std::string& shown = "") {
  PtyWaitQuiet(p, 150, 5000);
  const size_t before = PtyOutput(p).size();
  PtySend(p, keys);
  if (!shown.empty()) PtyWaitForText(p, shown, 5000);
  PtyWaitQuiet(p, 150, 5000);
  return PtyOutput(p).size() - before;
}

ScreenCheck MenuFor(const std::string& subject) {
  return [subject](PtyProcess& q) { return PtyShows(q, subject) && PtyShows(q, "Select your choice"); };
}

// C from each offer to the next: the bytes sent, and the least that would
// have shown the same change, per step.
struct OfferBytes {
  std::vector<std::vector<double>> Sent, Least;  // [step][round]
  bool Driven = true;
};

void MeasureOffers(const BoardPaths& board, OfferBytes& result) {
  result.Sent.resize(OfferCount - 1);
  result.Least.resize(OfferCount - 1);
  auto p = PtyStart({Quor(), board.BoardDir});
  for (int i = 0; i + 1 < OfferCount; ++i) {
    if (!PtyWaitForKeyWait(*p, MenuFor(OfferSteps[i].Subject), 30000)) result.Driven = false;
    // At an operator's pace: the screen stood a while before the key.
    if (!PtyStaysInKeyWait(*p, 200)) result.Driven = false;
    const ScreenShot before = Shoot(*p, 80, 25);
    const size_t sentBefore = PtyOutput(*p).size();
    PtySend(*p, "C");
    if (!PtyWaitForKeyWait(*p, MenuFor(OfferSteps[i + 1].Subject), 30000)) result.Driven = false;
    result.Sent[i].push_back(static_cast<double>(PtyOutput(*p).size() - sentBefore));
    result.Least[i].push_back(static_cast<double>(LeastBytes(before, Shoot(*p, 80, 25))));
  }
  PtySend(*p, "Q");
  if (PtyWaitExit(*p, 30000) != 0) result.Driven = false;
}

// The write calls that reached the terminal, as strace saw them: before the
// first key wait, for the page flip (Enter in the pager), after the last key.
struct WriteCounts {
  int Startup = 0, Flip = 0, Exit = 0;
  bool Ran = false;
};

WriteCounts CountWrites(const std::string& traceFile, const BoardPaths& board, const std::string& lastPageLine) {
  WriteCounts counts;
  auto p = PtyStart({"strace", "-o", traceFile, "-e", "trace=write,read,ppoll", Quor(), board.BoardDir});
  bool driven = WaitForOffer(*p, "Subject-Page");
  PtySend(*p, "S");
  driven = driven && PtyWaitForText(*p, lastPageLine, 30000) && PtyWaitQuiet(*p, 150, 5000);
  PtySend(*p, "\r");
  driven = driven && PtyWaitForText(*p, "[END of Message]", 30000) && PtyWaitQuiet(*p, 150, 5000);
  PtySend(*p, "\x1b");
  driven = driven && WaitForOffer(*p, "Subject-Page");
  PtySend(*p, "Q");
  driven = PtyWaitExit(*p, 30000) == 0 && driven;

  std::ifstream trace(traceFile);
  enum class Phase { Startup, Waiting, Flip, Exit } phase = Phase::Startup;
  int keys = 0;
  for (std::string line; std::getline(trace, line);) {
    if (line.rfind("write(1, ", 0) == 0) {
      if (phase == Phase::Startup) ++counts.Startup;
      if (phase == Phase::Flip) ++counts.Flip;
      if (phase == Phase::Exit) ++counts.Exit;
    } else if (line.rfind("ppoll(", 0) == 0 && line.find(", 1, NULL, ") != std::string::npos) {
      if (phase != Phase::Exit) phase = Phase::Waiting;
    } else if (line.rfind("read(0, ", 0) == 0 && line.size() >= 4 && line.compare(line.size() - 4, 4, " = 1") == 0) {
      ++keys;
      // S, Enter, Esc, Q: the second key turns the page, the fourth ends the run.
      if (keys == 2) phase = Phase::Flip;
      if (keys == 4) phase = Phase::Exit;
    }
  }
  counts.Ran = driven && keys == 4;
  return counts;
}

// From Esc in the pager until the menu is back, each round.
std::vector<double> EscBackMs(const BoardPaths& board, const std::string& lastPageLine, bool& driven) {
  std::vector<double> times;
  auto p = PtyStart({Quor(), board.BoardDir});
  for (int round = 0; round < EscRounds; ++round) {
    if (!PtyWaitForKeyWait(*p, MenuFor("Subject-Page"), 30000)) driven = false;
    PtySend(*p, "S");
    if (!PtyWaitForKeyWait(*p, [&](PtyProcess& q) { return PtyShows(q, lastPageLine); }, 30000)) driven = false;
    const double start = NowMs();
    PtySend(*p, "\x1b");
    if (!PtyWaitForText(*p, "Select your choice", 30000)) driven = false;
    times.push_back(NowMs() - start);
  }
  PtySend(*p, "Q");
  if (PtyWaitExit(*p, 30000) != 0) driven = false;
  return times;
}

int CountCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  return CPU_COUNT(&set);
}

struct Verdicts {
  int Failed = 0;
  void Line(bool pass, const std::string& text) {
    if (!pass) ++Failed;
    std::printf("%s  %s\n", pass ? "PASS" : "FAIL", text.c_str());
    std::fflush(stdout);
  }
};

std::string Format(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0) {
  char text[320];
  std::snprintf(text, sizeof text, format, a, b, c, d, e);
  return text;
}

void Info(const std::string& text) {
  std::printf("      %s\n", text.c_str());
  std::fflush(stdout);
}

bool AllRan(const std::vector<Cost>& runs) {
  return std::all_of(runs.begin(), runs.end(), [](const Cost& c) { return c.Exit == 0 && c.Driven; });
}

int RunFigures() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("Quor bench: %d cores (nproc), load %.2f; medians of %d interleaved rounds\n", CountCores(), load[0],
              Rounds);
  std::fflush(stdout);
  Verdicts verdicts;

  TempDir dir;
  const std::string costFile = dir.Path + "/cost";
  const BoardPaths smallScanBoard = LargeBoard(dir.Path + "/small", SmallScanHeaders, 0);
  const BoardPaths scanBoard = LargeBoard(dir.Path + "/scan", ScanHeaders, 0);
  const BoardPaths offerBoard = LargeBoard(dir.Path + "/offer", ScanHeaders, OfferEvery);
  const BoardPaths oneBoard = LargeBoard(dir.Path + "/one", 1, 0);
  // The first screen: the first header waits.
  const BoardPaths firstBoard = LargeBoard(dir.Path + "/first", 1, 1);
  // Only the last of its million headers waits.
  const BoardPaths walkBoard = LargeBoard(dir.Path + "/walk", ScanHeaders, ScanHeaders);
  const BoardPaths exactBoard = ManyBasesBoard(dir.Path + "/exact", ManyBases, false);
  const BoardPaths lowerBoard = ManyBasesBoard(dir.Path + "/lower", ManyBases, true);
  const BoardPaths hugeListBoard = ManyBasesBoard(dir.Path + "/bases", VeryManyBases, false);
  // Names in lower case, every other base never posted in: each lookup of
  // those finds nothing in the message directory the other node changes.
  const BoardPaths churnBoard = ManyBasesBoard(dir.Path + "/churn", ChurnBases, true, 2);
  size_t pageGlyphBytes = 0;
  std::string lastPageLine;
  const BoardPaths pageBoard = ColouredTextBoard(dir.Path + "/page", pageGlyphBytes, lastPageLine);
  const BoardPaths offersBoard = OffersBoard(dir.Path + "/offers");
  const std::string& scanFile = scanBoard.HeaderFiles[0];
  const std::string exactList = FloorList(dir.Path + "/exact.list", exactBoard);
  const std::string lowerList = FloorList(dir.Path + "/lower.list", lowerBoard);
  const std::string hugeListList = FloorList(dir.Path + "/bases.list", hugeListBoard);

  // 16,000,000 headers: 5.2 GB, in the build tree, one file for every round.
  BuildTreeDir hugeDir;
  const double freeGiB = FreeGiB(ProgramDir());
  const bool hugeRoom = !hugeDir.Path.empty() && freeGiB >= 8;
  BoardPaths hugeBoard;
  if (hugeRoom) hugeBoard = LargeBoard(hugeDir.Path + "/huge", HugeScanHeaders, 0);

  // Warm the page cache for every file read below.
  RunQuiet(costFile, {"cat", scanFile, offerBoard.HeaderFiles[0], walkBoard.HeaderFiles[0],
                      offersBoard.HeaderFiles[0]});
  if (hugeRoom) RunQuiet(costFile, {"cat", hugeBoard.HeaderFiles[0]});
  for (const BoardPaths* board : {&exactBoard, &lowerBoard, &hugeListBoard, &churnBoard}) RunInPty(costFile, *board);

  std::vector<Cost> cat, dd, scan, smallScan, one, hugeCat, hugeScan;
  std::vector<Cost> exact, lower, exactFloor, lowerFloor, catBases, hugeList, hugeListFloor, quiet, churned;
  std::vector<double> startup, startupFloor;
  bool allRan = true;
  for (int round = 0; round < Rounds; ++round) {
    cat.push_back(RunQuiet(costFile, {"cat", scanFile}));
    scan.push_back(RunInPty(costFile, scanBoard));
    dd.push_back(RunQuiet(costFile, {"dd", "if=" + scanFile, "of=/dev/null", "bs=326"}));
    smallScan.push_back(RunInPty(costFile, smallScanBoard));
    one.push_back(RunInPty(costFile, oneBoard));
    if (hugeRoom) {
      hugeCat.push_back(RunQuiet(costFile, {"cat", hugeBoard.HeaderFiles[0]}));
      hugeScan.push_back(RunInPty(costFile, hugeBoard));
    }
    const FirstScreen first = TimeFirstScreen({Quor(), firstBoard.BoardDir}, "Select your choice", "Q");
    const FirstScreen firstFloor = TimeFirstScreen({FloorScreen()}, "Select your choice", "q");
    allRan = allRan && first.Ran && firstFloor.Ran;
    startup.push_back(first.Ms);
    startupFloor.push_back(firstFloor.Ms);
    exact.push_back(RunInPty(costFile, exactBoard));
    exactFloor.push_back(RunCommandInPty(costFile, {Floor(), exactList}));
    lower.push_back(RunInPty(costFile, lowerBoard));
    lowerFloor.push_back(RunCommandInPty(costFile, {Floor(), lowerList}));
    catBases.push_back(RunQuiet(costFile, {"xargs", "-a", exactList, "cat"}));
    hugeList.push_back(RunInPty(costFile, hugeListBoard));
    hugeListFloor.push_back(RunCommandInPty(costFile, {Floor(), hugeListList}));
    quiet.push_back(RunInPty(costFile, churnBoard));
    Churn churn = StartChurn(churnBoard.MsgDir);
    churned.push_back(RunInPty(costFile, churnBoard));
    StopChurn(churn);
  }
  for (const auto* runs : {&cat, &dd, &scan, &smallScan, &one, &hugeCat, &hugeScan, &exact, &lower, &exactFloor,
                           &lowerFloor, &catBases, &hugeList, &hugeListFloor, &quiet, &churned}) {
    allRan = allRan && AllRan(*runs);
  }

  // Every OfferEvery-th header offered and left with C.
  std::vector<Cost> offers;
  for (int round = 0; round < OfferRounds; ++round) {
    offers.push_back(RunInPty(costFile, offerBoard, [](PtyProcess& p) {
      for (long number = OfferEvery; number <= ScanHeaders; number += OfferEvery) {
        char subject[32];
        std::snprintf(subject, sizeof subject, "Offer-%07ld", number);
        if (!WaitForOffer(p, subject)) return false;
        PtySend(p, "C");
      }
      return true;
    }));
  }
  allRan = allRan && AllRan(offers);

  // The walk again after a change: the one waiting message, the last of a
  // million, is edited by another node while its menu is open (another
  // message now, as far as a decision goes). Left with C, the base is walked
  // again from its first record and the edited message offered once more;
  // against the same offer left with C and nothing changed.
  std::vector<Cost> unchanged, walkedAgain;
  const std::string lastOffer = "Offer-1000000";
  for (int round = 0; round < OfferRounds; ++round) {
    unchanged.push_back(RunInPty(costFile, walkBoard, [&](PtyProcess& p) {
      if (!WaitForOffer(p, lastOffer)) return false;
      PtySend(p, "C");
      return true;
    }));
    walkedAgain.push_back(RunInPty(costFile, walkBoard, [&](PtyProcess& p) {
      if (!WaitForOffer(p, lastOffer)) return false;
      // A size no earlier round left, so that the offer after the walk is
      // told from the one before it by its panel.
      const std::string text(static_cast<size_t>(20 + round), 'e');
      if (RunQuiet(costFile + ".peer", {ProgramDir() + "/tests/quor-BoardPeer", "edit", walkBoard.HeaderFiles[0],
                                        walkBoard.TextFiles[0], std::to_string(ScanHeaders - 1), text})
              .Exit != 0) {
        return false;
      }
      PtySend(p, "C");
      if (!PtyWaitForText(p, "Siz [" + std::to_string(text.size() + 1), 30000) || !WaitForOffer(p, lastOffer)) {
        return false;
      }
      PtySend(p, "C");
      return true;
    }));
  }
  allRan = allRan && AllRan(unchanged) && AllRan(walkedAgain);

  // One V toggle, undone, and the first page of the coloured text.
  size_t toggleBytes = 0, pageBytes = 0;
  const Cost page = RunInPty(costFile, pageBoard, [&](PtyProcess& p) {
    if (!WaitForOffer(p, "Subject-Page")) return false;
    toggleBytes = BytesFor(p, "V");
    BytesFor(p, "V");
    pageBytes = BytesFor(p, "S", lastPageLine);
    if (!PtyWaitForText(p, lastPageLine, 1)) return false;
    PtySend(p, "\x1b");
    if (!WaitForOffer(p, "Subject-Page")) return false;
    PtySend(p, "C");
    return true;
  });
  allRan = allRan && page.Exit == 0 && page.Driven;

  OfferBytes offerBytes;
  for (int round = 0; round < OfferRounds; ++round) MeasureOffers(offersBoard, offerBytes);
  const WriteCounts writes = CountWrites(dir.Path + "/trace", pageBoard, lastPageLine);
  bool escDriven = true;
  const std::vector<double> escMs = EscBackMs(pageBoard, lastPageLine, escDriven);
  allRan = allRan && offerBytes.Driven && escDriven;

  verdicts.Line(allRan, "every run ended with exit code 0, every screen came up for its keys");

  const double catMs = MedianOf(cat, Wall), ddMs = MedianOf(dd, Wall), scanMs = MedianOf(scan, Wall);
  Info(Format("scan of 1,000,000 headers (%.0f MB) in a pty: quor %.1f ms, cat %.1f ms, dd bs=326 %.1f ms",
              static_cast<double>(ScanHeaders * HeaderBytes) / 1e6, scanMs, catMs, ddMs));
  verdicts.Line(scanMs <= ScanTarget * catMs,
                Format("1,000,000 headers / cat = %.3f x (target <= %.2f x)", scanMs / catMs, ScanTarget));
  if (hugeRoom) {
    const double hugeCatMs = MedianOf(hugeCat, Wall), hugeScanMs = MedianOf(hugeScan, Wall);
    Info(Format("scan of 16,000,000 headers (%.1f GB): quor %.1f ms, cat %.1f ms",
                static_cast<double>(HugeScanHeaders * HeaderBytes) / 1e9, hugeScanMs, hugeCatMs));
    verdicts.Line(hugeScanMs <= HugeScanTarget * hugeCatMs,
                  Format("16,000,000 headers / cat = %.3f x (target <= %.2f x)", hugeScanMs / hugeCatMs,
                         HugeScanTarget));
  } else {
    verdicts.Line(false, Format("16,000,000 headers: no room for the 5.2 GB board in the build tree "
                                "(%.1f GiB free, 8 wanted)",
                                freeGiB));
  }
  const double startupMs = Median(startup), startupFloorMs = Median(startupFloor);
  verdicts.Line(startupMs <= StartupTarget * startupFloorMs,
                Format("start-up to the first screen: quor %.2f ms (the first offer and its menu), a bare "
                       "ncurses program with a screen as large %.2f ms = %.2f x (target <= %.1f x)",
                       startupMs, startupFloorMs, startupMs / startupFloorMs, StartupTarget));

  const double smallMiB = static_cast<double>(PeakKib(smallScan)) / 1024;
  const double scanMiB = static_cast<double>(PeakKib(scan)) / 1024;
  const double hugeMiB = hugeRoom ? static_cast<double>(PeakKib(hugeScan)) / 1024 : 0;
  const double mostMiB = std::max({smallMiB, scanMiB, hugeMiB});
  verdicts.Line(mostMiB <= ResidentTargetMiB && mostMiB - smallMiB <= ResidentFlatMiB,
                Format("peak resident memory, 1,000 / 1,000,000 / 16,000,000 headers = %.2f / %.2f / %.2f MiB "
                       "(target <= %.1f MiB, flat within %.2f MiB)",
                       smallMiB, scanMiB, hugeMiB, ResidentTargetMiB, ResidentFlatMiB));

  const double exactMs = MedianOf(exact, Wall), lowerMs = MedianOf(lower, Wall);
  const double exactFloorMs = MedianOf(exactFloor, Wall), lowerFloorMs = MedianOf(lowerFloor, Wall);
  Info(Format("10,000 bases: exact names %.1f ms (floor %.1f ms), lower-case names %.1f ms (floor %.1f ms); "
              "cat of the header files %.1f ms",
              exactMs, exactFloorMs, lowerMs, lowerFloorMs, MedianOf(catBases, Wall)));
  verdicts.Line(exactMs <= FloorTarget * exactFloorMs,
                Format("10,000 bases, exact names / the floor program (open, fstat, read, close each header "
                       "file) = %.2f x (target <= %.1f x)",
                       exactMs / exactFloorMs, FloorTarget));
  verdicts.Line(lowerMs <= FloorTarget * lowerFloorMs,
                Format("10,000 bases, lower-case names / the floor program = %.2f x (target <= %.1f x); "
                       "lower / exact = %.2f x",
                       lowerMs / lowerFloorMs, FloorTarget, lowerMs / exactMs));
  const double hugeListMs = MedianOf(hugeList, Wall), hugeListFloorMs = MedianOf(hugeListFloor, Wall);
  verdicts.Line(hugeListMs <= FloorTarget * hugeListFloorMs,
                Format("100,000 bases: quor %.1f ms, the floor %.1f ms = %.2f x (target <= %.1f x)", hugeListMs,
                       hugeListFloorMs, hugeListMs / hugeListFloorMs, FloorTarget));
  Info(Format("peak resident memory: 10,000 bases exact / lower-case names %.2f / %.2f MiB, 100,000 bases %.2f MiB",
              static_cast<double>(PeakKib(exact)) / 1024, static_cast<double>(PeakKib(lower)) / 1024,
              static_cast<double>(PeakKib(hugeList)) / 1024));
  const double quietMs = MedianOf(quiet, Wall), churnedMs = MedianOf(churned, Wall);
  verdicts.Line(churnedMs <= ChurnTarget * quietMs,
                Format("3,000 bases (lower case, every other without files) while another node makes and "
                       "removes a file in the message directory every %.0f ms: %.1f ms, without it %.1f ms = "
                       "%.2f x (target <= %.1f x)",
                       ChurnEveryMs, churnedMs, quietMs, churnedMs / quietMs, ChurnTarget));

  const double scanBytes = MedianOf(scan, [](const Cost& c) { return static_cast<double>(c.TerminalBytes); });
  verdicts.Line(scanBytes <= ScanBytesTarget, Format("bytes to the terminal for the whole scan = %.0f (target <= %.0f)",
                                                     scanBytes, static_cast<double>(ScanBytesTarget)));
  verdicts.Line(toggleBytes > 0 && toggleBytes <= ToggleBytesTarget,
                Format("bytes to the terminal for one V toggle = %.0f (target <= %.0f)",
                       static_cast<double>(toggleBytes), static_cast<double>(ToggleBytesTarget)));
  Info(Format("bytes to the terminal for one page of coloured text = %.0f for %.0f bytes of glyphs = %.2f x",
              static_cast<double>(pageBytes), static_cast<double>(pageGlyphBytes),
              static_cast<double>(pageBytes) / static_cast<double>(pageGlyphBytes)));
  for (int i = 0; i + 1 < OfferCount; ++i) {
    const double sent = Median(offerBytes.Sent[i]), least = Median(offerBytes.Least[i]);
    verdicts.Line(sent <= OfferBytesFactor * least + OfferBytesSlack,
                  Format("bytes to the terminal for C to the next offer, ", 0) + OfferSteps[i + 1].Distance +
                      Format(" away = %.0f, the least for the change %.0f (target <= %.0f x + %.0f)", sent, least,
                             OfferBytesFactor, OfferBytesSlack));
  }
  verdicts.Line(writes.Ran && writes.Flip <= FlipWritesTarget,
                Format("write calls to the terminal for one page flip = %.0f (target <= %.0f)", writes.Flip,
                       FlipWritesTarget)
                    .append(writes.Ran ? "" : "; strace did not run"));
  Info(Format("write calls to the terminal: start-up to the first key wait %.0f, after the last key %.0f",
              writes.Startup, writes.Exit));
  verdicts.Line(Median(escMs) <= EscTargetMs,
                Format("Esc back from the pager to the menu = %.1f ms (median of %.0f; target <= %.0f ms)",
                       Median(escMs), EscRounds, EscTargetMs));
  const double perHeaderUs = (MedianOf(scan, Cpu) - MedianOf(one, Cpu)) * 1000 / (ScanHeaders - 1);
  const double perOfferUs = (MedianOf(offers, Cpu) - MedianOf(scan, Cpu)) * 1000 / (ScanHeaders / OfferEvery);
  const double walkAgainMs = MedianOf(walkedAgain, Cpu) - MedianOf(unchanged, Cpu);
  Info(Format("program time per header scanned = %.4f us; per offer left with C = %.1f us = %.0f headers",
              perHeaderUs, perOfferUs, perOfferUs / perHeaderUs));
  Info(Format("walk again after a change, 1,000,000 headers: %.1f ms of program time (%.2f x the first scan's "
              "%.1f ms), wall %.1f ms more",
              walkAgainMs, walkAgainMs / MedianOf(scan, Cpu), MedianOf(scan, Cpu),
              MedianOf(walkedAgain, Wall) - MedianOf(unchanged, Wall)));
  return verdicts.Failed;
}

}  // namespace
}  // namespace quor::test

int main() {
  return quor::test::RunFigures() == 0 ? 0 : 1;
}
