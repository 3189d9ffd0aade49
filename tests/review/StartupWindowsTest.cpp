// The board named is the board reviewed on Windows, whose drive letters are
// its own: a QUOR_DRIVE_x never moves the board directory as typed, only the
// stored paths whose drive its place does not show; a drive-relative board directory is taken against
// that drive's current directory. Run under wine (drive Z: is /).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hostdata/MessageStore.h"
#include "review/PendingCount.h"
#include "review/StartupFixture.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "support/ScreenText.h"

namespace quor::test {
namespace {

std::string WindowsPath(const std::string& path) {
  wchar_t full[MAX_PATH];
  const std::wstring wide(path.begin(), path.end());
  const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  std::string text;
  for (DWORD i = 0; i < n && n < MAX_PATH; ++i) text.push_back(static_cast<char>(full[i]));
  return text;
}

// What a case sets up around the board at Root\RG (Root as Windows names
// it, on drive Z:), and the board directory typed.
struct Setting {
  std::string Root;
  std::string Decoy;  // another board's root, where a decoy board lies
};

struct Row {
  const char* name;
  std::string dosBoardDir;                // where DOS had the board
  std::string storedDataDir;              // "" for the board's own
  bool decoy;                             // a board where the stale setting leads
  std::function<std::string(Setting&)> set;  // returns the argument
  int exitCode;
  std::string note;  // row 12 ("" none), ROOT and DECOY in it replaced
  std::string hint;  // row 8
};

std::string Replaced(std::string text, const Setting& setting) {
  for (auto [word, value] : {std::pair{"ROOT", setting.Root}, {"DECOY", setting.Decoy}}) {
    for (size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, std::string(word).size(), value);
  }
  return text;
}

// The closing screen's notes, from row 12, their rows joined again.
std::string Notes() {
  std::string notes;
  for (int row = 12; row < 20; ++row) {
    const std::string text = Trimmed(RowText(row));
    if (text.empty()) break;
    notes += (notes.empty() ? "" : " ") + text;
  }
  return notes;
}

TEST_F(StartupFixture, TheBoardNamedIsTheBoardReviewed) {
  const std::string here = std::filesystem::current_path().string();
  const Row rows[] = {
      {"a setting left for the board's own drive, naming another board", "Z:\\RG\\", "", true,
       [](Setting& s) {
         _putenv_s("QUOR_DRIVE_Z", s.Decoy.c_str());
         return s.Root + "\\RG";
       },
       0, "QUOR_DRIVE_Z=DECOY not used: drive Z: is ROOT, where the board named lies", ""},
      {"the setting the help suggests, an emulator's folder", "Z:\\RG\\", "", false,
       [](Setting& s) {
         _putenv_s("QUOR_DRIVE_Z", s.Root.c_str());
         return s.Root + "\\RG";
       },
       0, "", ""},
      {"a stored drive neither found from the board's place nor set", "C:\\RG\\", "Z:\\BBS\\DATA\\", false,
       [](Setting& s) { return s.Root + "\\RG"; }, 3, "",
       "Drive Z: is not mapped: set QUOR_DRIVE_Z to its Windows directory"},
      {"a drive-relative board directory", "C:\\RG\\", "", false,
       [](Setting& s) {
         const std::wstring root(s.Root.begin(), s.Root.end());
         SetCurrentDirectoryW(root.c_str());
         return std::string("Z:RG");
       },
       0, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir, decoyDir;
    BoardSpec layout;
    layout.PathForm = StoredPathForm::Dos;
    layout.DosBoardDir = r.dosBoardDir;
    if (!r.storedDataDir.empty()) layout.StoredDataDir = r.storedDataDir;
    layout.Bases = {Base("General", "GENERAL", {Header("Hello", StatusUnv)})};
    const BoardPaths board = WriteBoard(dir.Path, layout);
    Setting setting{WindowsPath(dir.Path), WindowsPath(decoyDir.Path)};
    BoardPaths decoy;
    if (r.decoy) {
      // The same board where the setting would send the board directory.
      const std::string below = decoyDir.Path + dir.Path;
      std::filesystem::create_directories(below);
      decoy = WriteBoard(below, layout);
    }
    const Snapshot before = Take(board);
    const std::vector<uint8_t> header = ReadFileBytes(board.HeaderFiles[0]);
    ASSERT_GT(header.size(), StatusAt);
    const std::string argument = r.set(setting);
    const int code = RunArgument(argument, "vc");
    std::filesystem::current_path(here);
    EXPECT_EQ(code, r.exitCode);
    if (r.exitCode == 0) {
      // The board named reviewed: its header's UNV bit cleared, nothing else.
      EXPECT_EQ(Trimmed(RowText(10)), "Offered 1, validated 1, deleted 0.");
      const uint8_t status = header[StatusAt] & ~StatusUnv;
      ExpectFiles(before, {{board.HeaderFiles[0], WithBytes(header, {{StatusAt, status}})}});
    }
    EXPECT_EQ(Notes(), Replaced(r.note, setting));
    if (!r.hint.empty()) {
      EXPECT_EQ(Trimmed(RowText(8)), r.hint);
    }
    if (r.decoy) {
      EXPECT_EQ(ReadFileBytes(decoy.HeaderFiles[0])[StatusAt] & StatusUnv, StatusUnv) << "the decoy was written";
      // --pending says the same on standard error.
      const PendingReport report = ReportPending({argument});
      EXPECT_EQ(report.Err, "quor: " + Replaced(r.note, setting) + "\n");
    }
    ClearDriveVariables();
  }
}

}  // namespace
}  // namespace quor::test
