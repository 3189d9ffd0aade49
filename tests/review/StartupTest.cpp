// Start-up and closing in-process against the headless console: the usage
// exits, every start-up failure with its rows, attributes and exit code,
// boards of both generations and as a DOS emulator shares them, and the
// closing screen. Every case runs twice, to show nothing is left between runs.
#include "review/Startup.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Quor.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "support/Samples.h"
#include "support/ScreenText.h"
#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor::test {
namespace {

const char* const UsageLine1 = "  You must run Quor with one commandline parameter, the path to your";
const char* const UsageLine2 = "  Renegade directory (e.g. /srv/dos/RG).  For example";
const char* const UsageExample = "quor /srv/dos/RG";
const char* const NothingWaiting = "No unvalidated messages found.";
const char* const NoneOffered = "Offered 0, validated 0, deleted 0.";

struct ScreenRow {
  int Row;
  std::string Text;  // from column 1; the rest of the row is blank
  uint8_t Attr;
};

void ExpectNotice() {
  EXPECT_EQ(RowText(1).find("Quor 1.01"), RowText(1).find_first_not_of(' '));
  EXPECT_TRUE(RowAttrIs(1, 1, 80, 15));
  EXPECT_TRUE(RowAttrIs(2, 1, 80, 11));
  EXPECT_TRUE(RowAttrIs(3, 1, 80, 3));
  EXPECT_NE(RowText(2).find_first_not_of(' '), std::string::npos);
  EXPECT_NE(RowText(3).find_first_not_of(' '), std::string::npos);
}

void ExpectRows(const std::vector<ScreenRow>& rows) {
  for (int row = 4; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::string expected(80, ' ');
    const ScreenRow* wanted = nullptr;
    for (const ScreenRow& r : rows) {
      if (r.Row == row) wanted = &r;
    }
    if (wanted != nullptr) expected.replace(0, wanted->Text.size(), wanted->Text);
    EXPECT_EQ(RowText(row), expected);
    if (wanted != nullptr) {
      EXPECT_TRUE(RowAttrIs(row, 1, static_cast<int>(wanted->Text.size()), wanted->Attr));
    }
  }
}

void ExpectCursorAtEnd(bool hidden) {
  EXPECT_EQ(Toolkit.CursorCol, 1);
  EXPECT_EQ(Toolkit.CursorRow, 20);
  EXPECT_EQ(Toolkit.CursorState, hidden ? 2 : 0);
}

// Standard output and error go to `out` and `err` (or nowhere).
int RunHeadless(const std::vector<std::string>& args, std::string* err = nullptr, std::string* out = nullptr) {
  std::string ignored;
  RunOptions options;
  options.Headless = true;
  options.Err = err != nullptr ? err : &ignored;
  options.Out = out != nullptr ? out : &ignored;
  return RunQuor(args, options);
}

void ClearDriveVariables() {
  std::string name = "QUOR_DRIVE_A";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    name.back() = letter;
    unsetenv(name.c_str());
  }
}

struct StartupFixture : ::testing::Test {
  void SetUp() override { ClearDriveVariables(); }
  void TearDown() override { ClearDriveVariables(); }
};

TEST_F(StartupFixture, UsageExitsNameTheirCause) {
  TempDir dir;
  BoardPaths board = WriteBoard(dir.Path + "", BoardSpec{});
  TempDir empty;
  const std::string count = "Give exactly one argument: the board directory (where RENEGADE.DAT is).";
  const std::string UnmappedDrive = "Drive C: is not mapped: set QUOR_DRIVE_C to its Linux directory";
  // Too long for row 10: the row keeps the path's end.
  const std::string longPath = dir.Path + "/" + std::string(70, 'a') + "/" + std::string(60, 'b') + "/end";
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string shown;      // row 10, in cells
    std::string errorLine;  // standard error, UTF-8
    std::string hint = "";  // row 11
  };
  const Row rows[] = {
      {"no argument", {}, count, count},
      {"two arguments", {board.BoardDir, board.BoardDir}, count, count},
      {"a file", {board.ConfigFile}, "Not a directory: " + board.ConfigFile,
       "Not a directory: " + board.ConfigFile},
      {"a file, with a separator after it", {board.ConfigFile + "/"}, "Not a directory: " + board.ConfigFile + "/",
       "Not a directory: " + board.ConfigFile + "/"},
      {"a missing directory", {dir.Path + "/nowhere"}, "No such directory: " + dir.Path + "/nowhere",
       "No such directory: " + dir.Path + "/nowhere"},
      {"no RENEGADE.DAT", {empty.Path}, "No RENEGADE.DAT in " + empty.Path, "No RENEGADE.DAT in " + empty.Path},
      {"the data directory by mistake", {board.DataDir}, "No RENEGADE.DAT in " + board.DataDir,
       "No RENEGADE.DAT in " + board.DataDir},
      {"a drive not mapped", {"C:\\RG\\"}, "No such directory: C:\\RG\\",
       "No such directory: C:\\RG\\; " + UnmappedDrive, UnmappedDrive},
      {"an empty argument", {""}, "No RENEGADE.DAT in \"\"", "No RENEGADE.DAT in \"\""},
      {"a long path", {longPath}, "No such directory: ..." + longPath.substr(longPath.size() - 58),
       "No such directory: " + longPath},
      // In cells as code page 437 (o with diaeresis is 0x94); on standard
      // error as given.
      {"a UTF-8 name", {dir.Path + "/B\xC3\xB6rse"}, "No such directory: " + dir.Path + "/B\x94rse",
       "No such directory: " + dir.Path + "/B\xC3\xB6rse"},
      // A control byte never reaches the terminal: on standard error it is
      // its glyph (ESC is U+2190).
      {"a control byte", {dir.Path + "/a\x1b[2Jb"}, "No such directory: " + dir.Path + "/a\x1b[2Jb",
       "No such directory: " + dir.Path + "/a\xE2\x86\x90[2Jb"},
  };
  for (const Row& r : rows) {
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(run));
      std::string err;
      EXPECT_EQ(RunHeadless(r.args, &err), 255);
      ExpectNotice();
      ASSERT_LE(r.shown.size(), 80u);
      ExpectRows({{5, UsageLine1, 9}, {6, UsageLine2, 9}, {8, UsageExample, 7}, {10, r.shown, 7}, {11, r.hint, 7}});
      ExpectCursorAtEnd(true);
      EXPECT_EQ(err, "quor: " + r.errorLine + "\n");
    }
  }
}

TEST_F(StartupFixture, StartUpFailures) {
  struct Row {
    const char* name;
    std::function<void(BoardSpec&)> shape;
    const char* drive;  // QUOR_DRIVE_D, or null
    int exitCode;
    std::vector<ScreenRow> rows;
    // Row 7: the reason, and the path tried below the temporary directory
    // (or as given, when it starts with a drive).
    std::string reason;
    std::string tried;
  };
  const Row rows[] = {
      {"RENEGADE.DAT one byte short", [](BoardSpec& s) { s.ConfigFileBytes = 9470; }, nullptr, 100,
       {{5, "Unable to read RENEGADE.DAT", 12}, {6, "Error number: 100", 11}}, "record too short", "RENEGADE.DAT"},
      {"RENEGADE.DAT empty", [](BoardSpec& s) { s.ConfigFileBytes = 0; }, nullptr, 100,
       {{5, "Unable to read RENEGADE.DAT", 12}, {6, "Error number: 100", 11}}, "record too short", "RENEGADE.DAT"},
      {"SCHEME.DAT missing", [](BoardSpec& s) { s.WriteScheme = false; }, nullptr, 2,
       {{6, "Unable to read SCHEME.DAT", 12}}, "not found", "DATA/SCHEME.DAT"},
      {"DataDir without its separator",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.StoredDataDir = "C:\\RG\\DATA";
       },
       nullptr, 2, {{6, "Unable to read SCHEME.DAT", 12}}, "not found", "RG/DATASCHEME.DAT"},
      {"DataDir on a drive not mapped",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.StoredDataDir = "D:\\DATA\\";
       },
       nullptr, 3,
       {{6, "Unable to read SCHEME.DAT", 12},
        {8, "Drive D: is not mapped: set QUOR_DRIVE_D to its Linux directory", 7}},
       "directory not found", "D:\\DATA\\SCHEME.DAT"},
      // The setting is the cause, not the file: it is what row 7 names.
      {"DataDir on a drive mapped to a missing directory",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.StoredDataDir = "D:\\DATA\\";
       },
       "/nonexistent-quor-drive", 3, {{6, "Unable to read SCHEME.DAT", 12}},
       "directory not found: QUOR_DRIVE_D names", "/nonexistent-quor-drive"},
  };
  for (const Row& r : rows) {
    TempDir dir;
    BoardSpec layout;
    r.shape(layout);
    BoardPaths board = WriteBoard(dir.Path, layout);
    std::vector<ScreenRow> expected = r.rows;
    const bool asGiven = r.tried.find(':') == 1 || r.tried[0] == '/';
    const std::string tried = asGiven ? r.tried : dir.Path + "/" + r.tried;
    expected.push_back({7, r.reason + (r.drive != nullptr ? " " : ": ") + tried, 7});
    if (r.drive != nullptr) setenv("QUOR_DRIVE_D", r.drive, 1);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(run));
      EXPECT_EQ(RunHeadless({board.BoardDir}), r.exitCode);
      ExpectNotice();
      ExpectRows(expected);
      ExpectCursorAtEnd(true);
    }
    unsetenv("QUOR_DRIVE_D");
  }
}

TEST_F(StartupFixture, BoardsThatStart) {
  struct Row {
    const char* name;
    std::function<void(BoardSpec&)> shape;
    std::string argument;  // empty: the board directory
    bool mapDriveC;              // QUOR_DRIVE_C set to the temporary directory
  };
  const Row rows[] = {
      {"before 1.20, host paths", [](BoardSpec&) {}, "", false},
      {"1.20, host paths", [](BoardSpec& s) { s.Generation = BoardGeneration::Modern; }, "", false},
      {"DOS paths, inferred",
       [](BoardSpec& s) {
         s.Generation = BoardGeneration::Modern;
         s.PathForm = StoredPathForm::Dos;
       },
       "", false},
      {"DOS paths, lower-case names, inferred",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.LowerCaseNames = true;
       },
       "", false},
      {"DOS paths, mixed-case directories, inferred",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.HostBoardSubdir = "Rg";
         s.HostDataSubdir = "Data";
         s.HostMsgSubdir = "Msgs";
       },
       "", false},
      // A board at the root of its drive: nothing of its path names C:.
      {"DOS paths, board at the root, drive from the variable",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.DosBoardDir = "C:\\";
       },
       "", true},
      {"DOS paths with a drive letter argument",
       [](BoardSpec& s) { s.PathForm = StoredPathForm::Dos; }, "C:\\RG", true},
  };
  for (const Row& r : rows) {
    TempDir dir;
    BoardSpec layout;
    layout.Colours = {0x1F, 2, 3, 4, 5, 6, 7, 8, 9, 0x8E};
    r.shape(layout);
    BoardPaths board = WriteBoard(dir.Path, layout);
    std::string argument = r.argument.empty() ? board.BoardDir : r.argument;
    if (r.mapDriveC) setenv("QUOR_DRIVE_C", dir.Path.c_str(), 1);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(run));
      EXPECT_EQ(RunHeadless({argument}), 0);
      ExpectNotice();
      ExpectRows({{10, NothingWaiting, 11}});
      ExpectCursorAtEnd(false);
      EXPECT_EQ(Toolkit.CaretPalette[0], 0x1F);
      EXPECT_EQ(Toolkit.CaretPalette[9], 0x8E);
      EXPECT_EQ(Review.HostConfig.Generation, layout.Generation);
      EXPECT_EQ(Review.UiPalette.FrameLightColour, 9);
      EXPECT_EQ(Review.UiPalette.FieldFillChar, 249);
      EXPECT_EQ(Review.TextBuffer, nullptr);
    }
    unsetenv("QUOR_DRIVE_C");
  }
}

TEST_F(StartupFixture, WithoutTheVariableOnlyTheBoardsPathTellsTheDrive) {
  TempDir dir, elsewhere;
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  BoardPaths board = WriteBoard(dir.Path, layout);
  // A link is followed to the board's real directory, .../RG: inferred.
  std::string link = elsewhere.Path + "/node";
  ASSERT_EQ(symlink(board.BoardDir.c_str(), link.c_str()), 0);
  EXPECT_EQ(RunHeadless({link}), 0);

  BoardSpec renamed = layout;
  renamed.HostBoardSubdir = "node1";
  BoardSpec atRoot = layout;
  atRoot.DosBoardDir = "C:\\";
  for (const BoardSpec& other : {renamed, atRoot}) {
    SCOPED_TRACE(other.DosBoardDir);
    TempDir otherRoot;
    BoardPaths copy = WriteBoard(otherRoot.Path, other);
    EXPECT_EQ(RunHeadless({copy.BoardDir}), 3);
    ExpectRows({{6, "Unable to read SCHEME.DAT", 12},
                {7, "directory not found: " + other.DosBoardDir + "DATA\\SCHEME.DAT", 7},
                {8, "Drive C: is not mapped: set QUOR_DRIVE_C to its Linux directory", 7}});
    ExpectCursorAtEnd(true);
  }
}

// The drive is inferred from where the board named lies, as typed and then
// with links resolved; a QUOR_DRIVE_C left in the environment that names
// another directory is passed over and said so on row 12. Told by which
// board's header the decision lands in.
TEST_F(StartupFixture, TheBoardNamedIsTheBoardReviewed) {
  struct Row {
    const char* name;
    const char* hostBoardSubdir;  // the named board's real directory below its drive
    bool throughLink;             // named as LINKS/RG, a link to it
    bool messagesBesideBoard;     // its message directory C:\MSGS\, beside the board
    enum { Unset, Other, SameOtherwiseSpelt, Missing } drive;
    const char* noteRoot;         // the drive the note gives: "named", "link", or none
  };
  const Row rows[] = {
      {"a stale QUOR_DRIVE_C is passed over", "RG", false, false, Row::Other, "named"},
      {"one naming the same directory is no news", "RG", false, false, Row::SameOtherwiseSpelt, nullptr},
      {"one naming a missing directory is passed over", "RG", false, false, Row::Missing, "named"},
      {"a link to a directory of another name", "node1", true, false, Row::Unset, nullptr},
      {"a link, and a stale QUOR_DRIVE_C", "node1", true, false, Row::Other, "link"},
      // The link's own place has RG\DATA but no MSGS: the real place is taken.
      {"a link, the messages beside the board", "RG", true, true, Row::Other, "named"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir named, other, links;
    BoardSpec layout;
    layout.PathForm = StoredPathForm::Dos;
    layout.HostBoardSubdir = r.hostBoardSubdir;
    if (r.messagesBesideBoard) layout.StoredMsgDir = "C:\\MSGS\\";
    layout.Bases = {Base("General", "GENERAL", {Header("named", 4)})};
    BoardPaths board = WriteBoard(named.Path, layout);
    if (r.messagesBesideBoard) std::filesystem::rename(board.MsgDir, named.Path + "/MSGS");
    BoardSpec otherLayout;
    otherLayout.PathForm = StoredPathForm::Dos;
    otherLayout.Bases = {Base("General", "GENERAL", {Header("other", 4)})};
    BoardPaths otherBoard = WriteBoard(other.Path, otherLayout);
    std::string argument = board.BoardDir;
    if (r.throughLink) {
      argument = links.Path + "/RG";
      ASSERT_EQ(symlink(board.BoardDir.c_str(), argument.c_str()), 0);
    }
    const std::string given = r.drive == Row::Other ? other.Path
                              : r.drive == Row::SameOtherwiseSpelt ? named.Path + "/./"
                                                                   : named.Path + "/nowhere";
    if (r.drive != Row::Unset) setenv("QUOR_DRIVE_C", given.c_str(), 1);
    const std::string headerFile = r.messagesBesideBoard ? named.Path + "/MSGS/GENERAL.HDR" : board.HeaderFiles[0];
    const auto named0 = ReadFileBytes(headerFile);
    const auto other0 = ReadFileBytes(otherBoard.HeaderFiles[0]);

    std::string ignored;
    RunOptions options;
    options.Headless = true;
    options.Keys = {'V', 'C'};
    options.Err = &ignored;
    options.Out = &ignored;
    EXPECT_EQ(RunQuor({argument}, options), 0);
    EXPECT_NE(ReadFileBytes(headerFile), named0);
    EXPECT_EQ(ReadFileBytes(otherBoard.HeaderFiles[0]), other0);
    std::vector<ScreenRow> expected = {{10, "Offered 1, validated 1, deleted 0.", 11}};
    if (r.noteRoot != nullptr) {
      const std::string root = std::string(r.noteRoot) == "link" ? links.Path : named.Path;
      const std::string note = "QUOR_DRIVE_C=" + given + " not used: drive C: is " + root + ", where the board named lies";
      // Longer than a row: it goes on on the next, after a whole word.
      ASSERT_GT(note.size(), 80u);
      const std::string first = Trimmed(RowText(12));
      EXPECT_LE(first.size(), 80u);
      EXPECT_EQ(note.compare(0, first.size() + 1, first + " "), 0) << first;
      expected.push_back({12, first, 7});
      expected.push_back({13, note.substr(first.size() + 1), 7});
    }
    ExpectRows(expected);
    unsetenv("QUOR_DRIVE_C");
  }
}

TEST_F(StartupFixture, TheBoardDirectoryArgument) {
  TempDir dir;
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  BoardPaths board = WriteBoard(dir.Path, layout);
  setenv("QUOR_DRIVE_C", dir.Path.c_str(), 1);
  // A long argument is taken whole: cut, it would name another directory.
  std::string longArgument = board.BoardDir;
  while (longArgument.size() < 150) longArgument += "./";
  const std::string missing = longArgument.substr(0, 80) + "nowhere/";
  struct Row {
    std::string argument;
    std::string bbsDir;
    int exitCode;
  };
  const Row rows[] = {
      {"C:\\RG", "C:\\RG\\", 0},
      {"C:\\RG\\", "C:\\RG\\", 0},
      {"c:/rg", "c:/rg\\", 0},
      {dir.Path + "/RG", dir.Path + "/RG/", 0},
      {longArgument, longArgument, 0},
      {missing, missing, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.argument);
    EXPECT_EQ(RunHeadless({r.argument}), r.exitCode);
    EXPECT_EQ(Review.BbsDir, r.bbsDir);
  }
}

// A path too long for row 7 loses its start, never the file's name.
TEST_F(StartupFixture, TheReasonLineKeepsTheEndOfALongPath) {
  TempDir dir;
  std::string root = dir.Path + "/";
  while (root.size() < 150) root += "b";
  BoardSpec layout;
  layout.ConfigFileBytes = 0;
  BoardPaths board = WriteBoard(root, layout);
  EXPECT_EQ(RunHeadless({board.BoardDir}), 100);
  const std::string row = RowText(7);
  const std::string tail = (root + "/RENEGADE.DAT").substr(root.size() + 13 - (80 - 21));
  EXPECT_EQ(row, "record too short: ..." + tail);
  EXPECT_EQ(row.size(), 80u);
}

TEST_F(StartupFixture, AnEmptySchemeGivesAPaletteOfZeros) {
  TempDir dir;
  BoardSpec layout;
  layout.SchemeFileBytes = 0;
  BoardPaths board = WriteBoard(dir.Path, layout);
  EXPECT_EQ(RunHeadless({board.BoardDir}), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Toolkit.CaretPalette[k], 0) << "entry " << k;
  ExpectRows({{10, NothingWaiting, 11}});
}

// The steps the entry runs before Startup, so that a test can act between them.
void SetUpLikeTheEntry(const std::vector<std::string>& args) {
  ResetPlatform();
  ResetFiles();
  ResetReview();
  Review.Args = args;
  ConsoleSetupHeadless(25, {});
  ResetToolkit(Console.Rows);
  ToolkitSetup(DetectEnvironment());
}

void EndLikeTheEntry() {
  ConsoleClose(ScreenView());
  if (Review.TextBuffer != nullptr) Release(Review.TextBuffer);
  Review.TextBuffer = nullptr;
  ToolkitRelease();
}

TEST_F(StartupFixture, NoRoomForTheTextBuffer) {
  TempDir dir;
  BoardPaths board = WriteBoard(dir.Path, BoardSpec{});
  SetUpLikeTheEntry({board.BoardDir});
  Platform.AllocationsLeft = 0;
  EXPECT_EQ(Startup(), 255);
  ExpectNotice();
  ExpectRows({{6, "Unable to allocate enough RAM for the buffer", 12}});
  ExpectCursorAtEnd(true);
  EXPECT_EQ(Review.TextBuffer, nullptr);
  EndLikeTheEntry();
}

TEST_F(StartupFixture, FinishShowsWhatStoppedTheScan) {
  TempDir dir;
  BoardPaths board = WriteBoard(dir.Path, BoardSpec{});
  struct Row {
    const char* name;
    ScanFailureRecord failure;
    int exitCode;
    std::vector<ScreenRow> rows;
    bool allScanned = true;
  };
  const Row rows[] = {
      {"no failure", {0, false, "", 0}, 0, {{10, NothingWaiting, 11}}},
      // Stopped before the end of the list: nothing tells that none waits.
      {"Esc before any offer", {0, false, "", 0}, 0, {{10, NoneOffered, 11}}, false},
      {"a read", {100, false, "C:\\RG\\MSGS\\GENERAL.HDR", 0}, 100,
       {{5, "Review stopped: unable to read C:\\RG\\MSGS\\GENERAL.HDR", 12},
        {6, "Error number: 100", 11},
        {7, "record too short: C:\\RG\\MSGS\\GENERAL.HDR", 7},
        {10, NoneOffered, 11}}, false},
      {"an update", {5, true, "C:\\RG\\MSGS\\GENERAL.HDR", 0}, 5,
       {{5, "Review stopped: unable to update C:\\RG\\MSGS\\GENERAL.HDR", 12},
        {6, "Error number: 5", 11},
        {7, "access denied: C:\\RG\\MSGS\\GENERAL.HDR", 7},
        {10, NoneOffered, 11}}, false},
      // The system's own words where the code says too little.
      {"an input/output error", {5, false, "C:\\RG\\MSGS\\GENERAL.HDR", EIO}, 5,
       {{5, "Review stopped: unable to read C:\\RG\\MSGS\\GENERAL.HDR", 12},
        {6, "Error number: 5", 11},
        {7, std::string(strerror(EIO)) + ": C:\\RG\\MSGS\\GENERAL.HDR", 7},
        {10, NoneOffered, 11}}, false},
      // Every node reads the byte already: the screen says what is not known.
      {"an update whose sync failed", {5, true, "C:\\RG\\MSGS\\GENERAL.HDR", EIO, 0, true}, 5,
       {{5, "Review stopped: unable to update C:\\RG\\MSGS\\GENERAL.HDR", 12},
        {6, "Error number: 5", 11},
        {7, "written, not confirmed on disk: " + std::string(strerror(EIO)) + ": C:\\RG\\MSGS\\GENERAL.HDR", 7},
        {10, NoneOffered, 11}}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUpLikeTheEntry({board.BoardDir});
    ASSERT_EQ(Startup(), 0);
    ASSERT_NE(Review.TextBuffer, nullptr);
    Review.Failure = r.failure;
    Review.Tally.AllScanned = r.allScanned;
    EXPECT_EQ(Finish(), r.exitCode);
    ExpectNotice();
    ExpectRows(r.rows);
    ExpectCursorAtEnd(false);
    EXPECT_EQ(Review.TextBuffer, nullptr);
    EndLikeTheEntry();
  }
}

TEST_F(StartupFixture, RealBoardStartsFromACopy) {
  const char* sample = "leewoodridge-RenegadeBBS/RENEGADE";
  if (const std::string missing = MissingSamples({sample}); !missing.empty()) GTEST_SKIP() << missing;
  const std::string root = SamplesDir() + "/" + sample;
  // C:\RENEGADE\DATA\ and C:\RENEGADE\MSGS\: the board directory is named
  // RENEGADE, so drive C: is inferred as its parent.
  TempDir dir;
  std::string board = dir.Path + "/RENEGADE";
  mkdir(board.c_str(), 0755);
  mkdir((board + "/DATA").c_str(), 0755);
  mkdir((board + "/MSGS").c_str(), 0755);
  for (const char* file : {"RENEGADE.DAT", "DATA/SCHEME.DAT", "DATA/MBASES.DAT", "MSGS/EMAIL.HDR", "MSGS/EMAIL.DAT"}) {
    std::vector<uint8_t> bytes = ReadFileBytes(root + "/" + file);
    ASSERT_FALSE(bytes.empty()) << file;
    ASSERT_TRUE(WriteFileBytes(board + "/" + file, bytes.data(), bytes.size())) << file;
  }
  EXPECT_EQ(RunHeadless({board}), 0);
  ExpectNotice();
  EXPECT_EQ(Review.HostConfig.Generation, BoardGeneration::Modern);
  const uint8_t colours[10] = {3, 14, 9, 31, 11, 9, 3, 59, 12, 10};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Toolkit.CaretPalette[k], colours[k]) << "entry " << k;
}

}  // namespace
}  // namespace quor::test
