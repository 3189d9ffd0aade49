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
#include "platform/SystemWords.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "support/Samples.h"
#include "review/StartupFixture.h"
#include "support/ScreenText.h"
#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor::test {
namespace {

// These expected texts are compared from column 1 across the full 80 columns, so the two leading
// spaces here and in the second line are part of what must be shown.
const char* const UsageLine1 = "  You must run Quor with one commandline parameter, the path to your";
// The example directory comes from HostWords(), so the expected text follows the host the tests
// run on instead of fixing one path style.
const std::string UsageLine2 =
    "  Renegade directory (e.g. " + std::string(HostWords().ExampleBoardDir) + ").  For example";
const std::string UsageExample = "quor " + std::string(HostWords().ExampleBoardDir);
// Both texts belong to row 10 of the closing screen when no message was offered. This one needs a
// scan that reached the end of the list; the tally below it stands there when the scan stopped
// earlier.
const char* const NothingWaiting = "No unvalidated messages found.";
const char* const NoneOffered = "Offered 0, validated 0, deleted 0.";

// Each case hands RunHeadless a bad argument list and expects exit code 255, the same usage text,
// and one cause told twice: on row 10 of the screen and as a line on standard error.
TEST_F(StartupFixture, UsageExitsNameTheirCause) {
  TempDir dir;
  BoardPaths board = WriteBoard(dir.Path + "", BoardSpec{});
  TempDir empty;
  const std::string count = "Give exactly one argument: the board directory (where RENEGADE.DAT is).";
  // On standard error this sentence follows the cause after a semicolon, while on the screen it
  // has row 11 to itself. Q: serves as the drive that has no QUOR_DRIVE_Q set.
  const std::string UnmappedDrive =
      "Drive Q: is not mapped: set QUOR_DRIVE_Q to its " + std::string(HostWords().HostDirectory);
  // Too long for row 10: the row keeps the path's end.
  const std::string longPath = dir.Path + "/" + std::string(70, 'a') + "/" + std::string(60, 'b') + "/end";
  // The cause is kept in two forms because they can differ: the screen's is in the cells' code
  // page and may be shortened, the other is UTF-8 and never cut. An empty hint demands a blank row
  // 11.
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string shown;      // row 10, in cells
    std::string errorLine;  // standard error, UTF-8
    std::string hint = "";  // row 11
  };
  // In the long path case the row is filled exactly: "No such directory: " takes 19 columns and
  // "..." takes 3, which leaves 58 of the 80 for the path's end.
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
      // Only where such a path is the board's does a setting help.
      TypedDosPathsAreMapped()
          ? Row{"a drive not mapped", {"Q:\\RG\\"}, "No such directory: Q:\\RG\\",
                "No such directory: Q:\\RG\\; " + UnmappedDrive, UnmappedDrive}
          : Row{"a drive not there", {"Q:\\RG\\"}, "No such directory: Q:\\RG\\", "No such directory: Q:\\RG\\"},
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
      // A text wider than the row could never match, so a table entry that is too long ends the
      // test here instead of showing up as a confusing row mismatch.
      ASSERT_LE(r.shown.size(), 80u);
      // ExpectRows also demands that the rows from 4 to 25 not listed here are blank, so a stray
      // line from start-up fails the case too.
      ExpectRows({{5, UsageLine1, 9}, {6, UsageLine2, 9}, {8, UsageExample, 7}, {10, r.shown, 7}, {11, r.hint, 7}});
      ExpectCursorAtEnd(true);
      // The whole of standard error is compared, so exactly one line with the "quor: " prefix may
      // be written. The string is new for each run and cannot hold the previous run's line.
      EXPECT_EQ(err, "quor: " + r.errorLine + "\n");
    }
  }
}

// Each case damages one thing in an otherwise complete board and expects the exit code that goes
// with the error: 100 for a record too short, 2 for a file not found, 3 for a directory not found.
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
    // Values such as "DATA/SCHEME.DAT" get the temporary directory put before them in the loop,
    // because that directory is not known when the table is built.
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
         // The file name is joined to the stored directory as it stands, so C:\RG\DATA and
         // SCHEME.DAT become C:\RG\DATASCHEME.DAT. Row 7 shows the result as a host path, since
         // drive C: could be inferred.
         s.PathForm = StoredPathForm::Dos;
         s.StoredDataDir = "C:\\RG\\DATA";
       },
       nullptr, 2, {{6, "Unable to read SCHEME.DAT", 12}}, "not found", "RG/DATASCHEME.DAT"},
      {"DataDir on a drive not mapped",
       [](BoardSpec& s) {
         // Nothing sets QUOR_DRIVE_D for this case, so there is no host path to show: row 7 keeps
         // the DOS path as stored, and row 8 names the variable to set.
         s.PathForm = StoredPathForm::Dos;
         s.StoredDataDir = "D:\\DATA\\";
       },
       nullptr, 3,
       {{6, "Unable to read SCHEME.DAT", 12},
        {8, "Drive D: is not mapped: set QUOR_DRIVE_D to its " + std::string(HostWords().HostDirectory), 7}},
       "directory not found", "D:\\DATA\\SCHEME.DAT"},
      // The setting is the cause, not the file: it is what row 7 names.
      {"DataDir on a drive mapped to a missing directory",
       [](BoardSpec& s) {
         // The stored path is the same as in the case before, but here the variable is set. Row 8
         // must therefore stay blank, as advice to set it would be misleading.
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
    // A colon at index 1 marks a drive path such as D:\DATA\, and a leading slash an absolute host
    // path; both are expected unchanged. The test of the first character relies on no entry in the
    // table being empty.
    const bool asGiven = r.tried.find(':') == 1 || r.tried[0] == '/';
    const std::string tried = asGiven ? r.tried : dir.Path + "/" + r.tried;
    // With a drive set the reason already ends in "names", so a space joins it to the path:
    // "directory not found: QUOR_DRIVE_D names /nonexistent-quor-drive". Otherwise a colon and a
    // space do.
    expected.push_back({7, r.reason + (r.drive != nullptr ? " " : ": ") + tried, 7});
    if (r.drive != nullptr) setenv("QUOR_DRIVE_D", r.drive, 1);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(run));
      EXPECT_EQ(RunHeadless({board.BoardDir}), r.exitCode);
      ExpectNotice();
      ExpectRows(expected);
      ExpectCursorAtEnd(true);
    }
    // The fixture clears the drive variables only around the whole test, so each pass must drop
    // its own or the next case would inherit the mapping.
    unsetenv("QUOR_DRIVE_D");
  }
}

// Each case writes an empty but valid board in another layout and expects a normal run: exit code
// 0, nothing waiting, and the configuration and palette taken from that board's files.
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
         // The board lies in RG below the temporary directory and is stored as C:\RG, so the
         // matching name is enough to infer that drive C: is the temporary directory.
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
         // The stored paths say RG, DATA and MSGS while the host directories are spelt otherwise,
         // so on a case-sensitive file system the names must be matched without regard to case.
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
    // A DOS path typed is the host's own where drive letters are (Windows).
    if (!r.argument.empty() && !TypedDosPathsAreMapped()) continue;
    TempDir dir;
    BoardSpec layout;
    // The two end values differ from the run of numbers between them, so a palette read one byte
    // too early or too late fails the checks of entries 0 and 9. This is set before the case's
    // shape, which may override it.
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
      // After a review that got under way the cursor is left in its normal look; the start-up
      // failures leave it hidden.
      ExpectCursorAtEnd(false);
      EXPECT_EQ(Toolkit.CaretPalette[0], 0x1F);
      EXPECT_EQ(Toolkit.CaretPalette[9], 0x8E);
      // The program is given only the directory, so the generation must have been worked out from
      // the board itself. Review can still be read here because its state outlasts the run.
      EXPECT_EQ(Review.HostConfig.Generation, layout.Generation);
      EXPECT_EQ(Review.UiPalette.FrameLightColour, 9);
      EXPECT_EQ(Review.UiPalette.FieldFillChar, 249);
      EXPECT_EQ(Review.TextBuffer, nullptr);
    }
    unsetenv("QUOR_DRIVE_C");
  }
}

// Checks how the argument becomes Review.BbsDir: its spelling is kept and a separator is added
// only if it lacks one. A path starting with a drive gets a backslash, even "c:/rg", and a host
// path gets a slash.
TEST_F(StartupFixture, TheBoardDirectoryArgument) {
  TempDir dir;
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  BoardPaths board = WriteBoard(dir.Path, layout);
  setenv("QUOR_DRIVE_C", dir.Path.c_str(), 1);
  // A long argument is taken whole: cut, it would name another directory.
  std::string longArgument = board.BoardDir;
  while (longArgument.size() < 150) longArgument += "./";
  // The first 80 characters still lead to the real board as long as its own path is shorter than
  // that. An argument cut there would start normally, so the 255 expected for this one proves that
  // the end was read.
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
    // Arguments with a drive letter make sense only where QUOR_DRIVE_C decides what they mean;
    // elsewhere C:\RG would be a directory of the host's own.
    if (DriveOf(r.argument) != 0 && !TypedDosPathsAreMapped()) continue;
    EXPECT_EQ(RunHeadless({r.argument}), r.exitCode);
    // The directory is recorded even when the run ends with 255, so this check holds for the
    // missing directory as well.
    EXPECT_EQ(Review.BbsDir, r.bbsDir);
  }
}

// A path too long for row 7 loses its start, never the file's name.
TEST_F(StartupFixture, TheReasonLineKeepsTheEndOfALongPath) {
  TempDir dir;
  // The slash makes the added letters a new directory below the temporary one. With host paths the
  // board's files lie directly in this root.
  std::string root = dir.Path + "/";
  while (root.size() < 150) root += "b";
  BoardSpec layout;
  layout.ConfigFileBytes = 0;
  BoardPaths board = WriteBoard(root, layout);
  EXPECT_EQ(RunHeadless({board.BoardDir}), 100);
  const std::string row = RowText(7);
  // "/RENEGADE.DAT" has 13 characters, and "record too short: " with "..." takes 21 columns, which
  // leaves 59 for the path. With a root of 150 characters the path has 163, so the tail starts at
  // index 104.
  const std::string tail = (root + "/RENEGADE.DAT").substr(root.size() + 13 - (80 - 21));
  EXPECT_EQ(row, "record too short: ..." + tail);
  EXPECT_EQ(row.size(), 80u);
}

// An empty SCHEME.DAT is accepted and read as zeros, unlike a missing one, which ends start-up
// with 2, or an empty RENEGADE.DAT, which ends it with 100.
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
  // The resets come first so that nothing of an earlier run is left, and the arguments go in after
  // them. The toolkit is sized from Console.Rows, so the console must be set up before it; 25 rows
  // match what ExpectRows goes through.
  ResetPlatform();
  ResetFiles();
  ResetReview();
  Review.Args = args;
  ConsoleSetupHeadless(25, {});
  ResetToolkit(Console.Rows);
  ToolkitSetup(DetectEnvironment());
}

// Pairs with SetUpLikeTheEntry. The screen is handed to the console before the toolkit is
// released, and tests make their row checks before calling this.
void EndLikeTheEntry() {
  ConsoleClose(ScreenView());
  // Finish and a failed Startup leave the pointer null, so this releases the buffer only when a
  // test ends between the two. Clearing the pointer afterwards prevents a second release.
  if (Review.TextBuffer != nullptr) Release(Review.TextBuffer);
  Review.TextBuffer = nullptr;
  ToolkitRelease();
}

TEST_F(StartupFixture, NoRoomForTheTextBuffer) {
  TempDir dir;
  BoardPaths board = WriteBoard(dir.Path, BoardSpec{});
  SetUpLikeTheEntry({board.BoardDir});
  // The limit is set after the console and toolkit are up, so that the refused allocation falls in
  // Startup and not in the setup.
  Platform.AllocationsLeft = 0;
  EXPECT_EQ(Startup(), 255);
  ExpectNotice();
  ExpectRows({{6, "Unable to allocate enough RAM for the buffer", 12}});
  ExpectCursorAtEnd(true);
  EXPECT_EQ(Review.TextBuffer, nullptr);
  EndLikeTheEntry();
}

// No scan runs here: after a real Startup, Finish is handed an outcome made by hand, so that
// failures which are hard to provoke on a disk can be checked for their rows and exit code.
TEST_F(StartupFixture, FinishShowsWhatStoppedTheScan) {
  TempDir dir;
  BoardPaths board = WriteBoard(dir.Path, BoardSpec{});
  struct Row {
    const char* name;
    // The first value is the error number shown on row 6 and returned as the exit code, the second
    // chooses "update" over "read", and the fourth is the system's own error number, 0 if there is
    // none. Error 5 thus reads "access denied" alone, but gives the system's words with EIO.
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
        {7, SystemErrorWords(EIO) + ": C:\\RG\\MSGS\\GENERAL.HDR", 7},
        {10, NoneOffered, 11}}, false},
      // Every node reads the byte already: the screen says what is not known.
      {"an update whose sync failed", {5, true, "C:\\RG\\MSGS\\GENERAL.HDR", EIO, 0, true}, 5,
       {{5, "Review stopped: unable to update C:\\RG\\MSGS\\GENERAL.HDR", 12},
        {6, "Error number: 5", 11},
        {7, "written, not confirmed on disk: " + SystemErrorWords(EIO) + ": C:\\RG\\MSGS\\GENERAL.HDR", 7},
        {10, NoneOffered, 11}}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUpLikeTheEntry({board.BoardDir});
    ASSERT_EQ(Startup(), 0);
    ASSERT_NE(Review.TextBuffer, nullptr);
    // A scan would normally have set this. Finish needs it to choose between the two row 10 texts
    // when nothing was offered.
    Review.Tally.AllScanned = r.allScanned;
    // An error number outranks the flag, so a failed scan is never passed on as one that reached
    // the end of the list or was left with Esc.
    const ScanEnd end = r.failure.IoResult != 0 ? ScanEnd::Failed : r.allScanned ? ScanEnd::ListEnd : ScanEnd::Esc;
    EXPECT_EQ(Finish(ScanOutcome{end, r.failure, 0}), r.exitCode);
    ExpectNotice();
    ExpectRows(r.rows);
    ExpectCursorAtEnd(false);
    // Finish must have released the buffer itself, which is why this is checked before
    // EndLikeTheEntry clears the pointer.
    EXPECT_EQ(Review.TextBuffer, nullptr);
    EndLikeTheEntry();
  }
}

// Runs the program on a real board's files, to check the layouts against data that BoardWriter did
// not make. Without the samples the test is skipped, not failed.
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
  // Only these files are copied, and the run works on the copy, so the sample itself stays as it
  // is. An empty result stops the test, since it would otherwise look like a fault in start-up.
  for (const char* file : {"RENEGADE.DAT", "DATA/SCHEME.DAT", "DATA/MBASES.DAT", "MSGS/EMAIL.HDR", "MSGS/EMAIL.DAT"}) {
    std::vector<uint8_t> bytes = ReadFileBytes(root + "/" + file);
    ASSERT_FALSE(bytes.empty()) << file;
    ASSERT_TRUE(WriteFileBytes(board + "/" + file, bytes.data(), bytes.size())) << file;
  }
  EXPECT_EQ(RunHeadless({board}), 0);
  ExpectNotice();
  EXPECT_EQ(Review.HostConfig.Generation, BoardGeneration::Modern);
  // These are the colours expected from the sample's own SCHEME.DAT, in palette order, so another
  // sample would need other values.
  const uint8_t colours[10] = {3, 14, 9, 31, 11, 9, 3, 59, 12, 10};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Toolkit.CaretPalette[k], colours[k]) << "entry " << k;
}

}  // namespace
}  // namespace quor::test
