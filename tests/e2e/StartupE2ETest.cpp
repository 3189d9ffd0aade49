// The real program in a pseudo-terminal: the usage exits, the start-up
// failures and the closing screen as the terminal shows them (texts,
// colours, cursor, exit code), on boards of both generations, boards laid
// out as a DOS emulator shares them, and a copy of a real 1.20 board.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/Samples.h"

namespace quor::test {
namespace {

// Terminal colour numbers of the PC attributes used here (red and blue swap).
constexpr int LightRed = 9;     // attribute 12
constexpr int LightCyan = 14;   // attribute 11
constexpr int LightBlue = 12;   // attribute 9
constexpr int Grey = 7;         // attribute 7
constexpr int White = 15;       // attribute 15
constexpr int Cyan = 6;         // attribute 3

struct ShownRow {
  int Row;
  std::string Text;  // from column 1
  int Fg;
};

PtyOptions Options(std::vector<std::string> env = {}) {
  PtyOptions options;
  options.Env = std::move(env);
  std::string name = "QUOR_DRIVE_A";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    name.back() = letter;
    bool given = false;
    for (const std::string& e : options.Env) given = given || e.rfind(name + "=", 0) == 0;
    if (!given) options.Unset.push_back(name);
  }
  return options;
}

// Runs the program to its end and checks the screen it leaves.
void RunAndExpect(const std::vector<std::string>& args, const PtyOptions& options, int exitCode,
                  const std::vector<ShownRow>& rows, bool closing, int cursorRow = 20) {
  std::vector<std::string> argv = {QuorBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  PtyHandle p = PtyStart(argv, options);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(PtyWaitExit(*p), exitCode);

  std::string first = PtyRowText(*p, 1);
  size_t at = first.find("Quor 1.01");
  ASSERT_NE(at, std::string::npos) << first;
  EXPECT_EQ(first.find_first_not_of(' '), at);  // centred: blanks before it
  EXPECT_EQ(PtyCell(*p, static_cast<int>(at) + 1, 1).Fg, White);
  for (int row : {2, 3}) {
    std::string text = PtyRowText(*p, row);
    size_t start = text.find_first_not_of(' ');
    ASSERT_NE(start, std::string::npos) << "row " << row;
    EXPECT_EQ(PtyCell(*p, static_cast<int>(start) + 1, row).Fg, row == 2 ? LightCyan : Cyan);
  }
  for (int row = 4; row <= 24; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::string expected;
    int fg = -2;
    for (const ShownRow& r : rows) {
      if (r.Row == row) {
        expected = r.Text;
        fg = r.Fg;
      }
    }
    std::string text = PtyRowText(*p, row);
    text.erase(text.find_last_not_of(' ') + 1 == 0 ? 0 : text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, expected);
    if (fg != -2) {
      EXPECT_EQ(PtyCell(*p, 1, row).Fg, fg);
      int columns = 0;  // UTF-8: one column per character
      for (char c : expected) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_EQ(PtyCell(*p, columns, row).Fg, fg);
    }
  }
  EXPECT_EQ(PtyCursorCol(*p), 1);
  EXPECT_EQ(PtyCursorRow(*p), cursorRow);
  if (closing) {
    EXPECT_TRUE(PtyCursorVisible(*p));
  }
}

constexpr int DefaultFg = -1;

// The usage lines, the cause on row 10, and the same cause on standard
// error: written where the program left the cursor, on row 20.
std::vector<ShownRow> Usage(const std::string& cause) {
  return {
      {5, "  You must run Quor with one commandline parameter, the path to your", LightBlue},
      {6, "  Renegade directory (e.g. /srv/dos/RG).  For example", LightBlue},
      {8, "quor /srv/dos/RG", Grey},
      {10, cause, Grey},
      {20, "quor: " + cause, DefaultFg},
  };
}

TEST(StartupE2E, UsageExitsNameTheirCause) {
  TempDir dir, empty;
  BoardPaths board = WriteBoard(dir.Path, BoardSpec{});
  const std::string count = "Give exactly one argument: the board directory (where RENEGADE.DAT is).";
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string cause;
  };
  const Row rows[] = {
      {"no argument", {}, count},
      {"two arguments", {board.BoardDir, board.BoardDir}, count},
      {"a file", {board.ConfigFile}, "Not a directory: " + board.ConfigFile},
      {"a missing directory", {dir.Path + "/nowhere"}, "No such directory: " + dir.Path + "/nowhere"},
      {"no RENEGADE.DAT", {empty.Path}, "No RENEGADE.DAT in " + empty.Path},
      {"a UTF-8 name", {dir.Path + "/B\xC3\xB6rse"}, "No such directory: " + dir.Path + "/B\xC3\xB6rse"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RunAndExpect(r.args, Options(), 255, Usage(r.cause), false, 21);
  }
}

TEST(StartupE2E, StartUpFailuresAndBoardsThatStart) {
  struct Row {
    const char* name;
    std::function<void(BoardSpec&)> shape;
    bool mapDriveC;  // QUOR_DRIVE_C names the temporary directory
    int exitCode;
    std::vector<ShownRow> rows;
    std::string reason;  // row 7 of a failure: the reason, then
    std::string tried;   // the path tried, below the temporary directory or as given
  };
  const Row rows[] = {
      {"RENEGADE.DAT of 9470 bytes", [](BoardSpec& s) { s.ConfigFileBytes = 9470; }, false, 100,
       {{5, "Unable to read RENEGADE.DAT", LightRed}, {6, "Error number: 100", LightCyan}},
       "record too short", "RENEGADE.DAT"},
      {"SCHEME.DAT missing", [](BoardSpec& s) { s.WriteScheme = false; }, false, 2,
       {{6, "Unable to read SCHEME.DAT", LightRed}}, "not found", "DATA/SCHEME.DAT"},
      {"SCHEME.DAT empty", [](BoardSpec& s) { s.SchemeFileBytes = 0; }, false, 0, {}, "", ""},
      {"before 1.20", [](BoardSpec&) {}, false, 0, {}, "", ""},
      {"1.20", [](BoardSpec& s) { s.Generation = BoardGeneration::Modern; }, false, 0, {}, "", ""},
      {"DOS paths, upper case, inferred",
       [](BoardSpec& s) {
         s.Generation = BoardGeneration::Modern;
         s.PathForm = StoredPathForm::Dos;
       },
       false, 0, {}, "", ""},
      {"DOS paths, lower case, inferred",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.LowerCaseNames = true;
       },
       false, 0, {}, "", ""},
      {"DOS paths, board at the root, no variable",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.DosBoardDir = "C:\\";
       },
       false, 3,
       {{6, "Unable to read SCHEME.DAT", LightRed},
        {8, "Drive C: is not mapped: set QUOR_DRIVE_C to its Linux directory", Grey}},
       "directory not found", "C:\\DATA\\SCHEME.DAT"},
      {"DOS paths, board at the root, QUOR_DRIVE_C",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.DosBoardDir = "C:\\";
         s.LowerCaseNames = true;
       },
       true, 0, {}, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    BoardSpec layout;
    r.shape(layout);
    BoardPaths board = WriteBoard(dir.Path, layout);
    std::vector<std::string> env;
    if (r.mapDriveC) env.push_back("QUOR_DRIVE_C=" + dir.Path);
    std::vector<ShownRow> rows = r.rows;
    if (r.exitCode == 0) rows.push_back({10, "No unvalidated messages found.", LightCyan});
    if (!r.reason.empty()) {
      rows.push_back({7, r.reason + ": " + (r.tried.find(':') == 1 ? r.tried : dir.Path + "/" + r.tried), Grey});
    }
    RunAndExpect({board.BoardDir}, Options(env), r.exitCode, rows, r.exitCode == 0);
  }
}

TEST(StartupE2E, ACopyOfARealBoardStarts) {
  const char* board = "leewoodridge-RenegadeBBS/RENEGADE";
  if (const std::string missing = MissingSamples({board}); !missing.empty()) GTEST_SKIP() << missing;
  const std::string root = SamplesDir() + "/" + board;
  TempDir dir;
  std::error_code error;
  std::filesystem::copy(root, dir.Path + "/RENEGADE", std::filesystem::copy_options::recursive, error);
  ASSERT_FALSE(error) << error.message();
  // The copies keep the samples' read-only modes; the board's own files are writable.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path, error)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
  }
  RunAndExpect({dir.Path + "/RENEGADE"}, Options(), 0, {{10, "No unvalidated messages found.", LightCyan}}, true);
}

}  // namespace
}  // namespace quor::test
