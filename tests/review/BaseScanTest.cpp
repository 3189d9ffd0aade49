// The whole review in-process against the headless console: boards from the
// board writer, key scripts for the menu, and the board's files compared
// byte for byte before and after.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SystemWords.h"
#include "Quor.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "support/ScreenText.h"
#include "tui/Toolkit.h"

namespace quor::test {
namespace {

// Three headers: one already validated, two waiting.
BaseSpec ThreeHeaders(const std::string& file = "GENERAL") {
  return Base("|11General", file, {Header("seen", 0), Header("first", 4), Header("second", 4 | 2)});
}

// The key scripts below reach the menu because the headless console hands a
// scripted key out only when the program waits for one: the scan's "is a key
// waiting?" before each header sees none, and the script's end breaks only a
// waiting read.

// How the operator's keys in the menu come out in the status bytes of a
// three-header base (record 1 already validated, 2 and 3 waiting).
TEST(BaseScanTest, MenuDecisionsAreWrittenBackAsTheirBitsOnly) {
  struct Case {
    const char* Name;
    const char* Keys;
    uint8_t Second, Third;  // byte 257 of records 2 and 3 afterwards
    const char* Tally;      // the closing screen's row 10
  };
  const Case cases[] = {
      {"V then C validates", "VCC", 0, 6, "Offered 2, validated 1, deleted 0."},
      {"V V C leaves it as it was", "VVCC", 4, 6, "Offered 2, validated 0, deleted 0."},
      {"D marks it deleted", "DCC", 5, 6, "Offered 2, validated 0, deleted 1."},
      {"D D C leaves it as it was", "DDCC", 4, 6, "Offered 2, validated 0, deleted 0."},
      {"lower case acts like capitals", "vcdc", 0, 7, "Offered 2, validated 1, deleted 1."},
      {"both toggles on the third", "CDVC", 4, 3, "Offered 2, validated 1, deleted 1."},
      {"Q after V writes it and offers nothing more", "VQ", 0, 6, "Offered 1, validated 1, deleted 0."},
      {"Q alone writes nothing new", "Q", 4, 6, "Offered 1, validated 0, deleted 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {ThreeHeaders()};
    BoardPaths paths = WriteBoard(dir.Path, layout);
    Snapshot before = Take(paths);

    // Running out of keys at a key wait ends the run as Ctrl-Break would, so
    // a header offered beyond the script shows as exit code 255.
    EXPECT_EQ(RunBoard(paths, c.Keys), 0);
    ExpectFiles(before, {{paths.HeaderFiles[0],
                          WithBytes(before.Bytes[3], {{326 + StatusAt, c.Second}, {652 + StatusAt, c.Third}})}});
    EXPECT_EQ(Trimmed(RowText(10)), c.Tally);
    EXPECT_TRUE(RowAttrIs(10, 1, static_cast<int>(std::string(c.Tally).size()), 11));
    EXPECT_EQ(Trimmed(RowText(11)), "");
  }
}

// The closing count tells what the decision wrote: D on a message marked
// deleted already takes the mark away, and is no deletion.
TEST(BaseScanTest, TallyCountsWhatTheDecisionWrote) {
  struct Case {
    const char* Keys;
    uint8_t Status;  // byte 257 afterwards
    const char* Tally;
  };
  const Case cases[] = {
      {"DC", 4, "Offered 1, validated 0, deleted 0."},
      {"VC", 1, "Offered 1, validated 1, deleted 0."},
      {"VDC", 0, "Offered 1, validated 1, deleted 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    const OneBaseBoard board({Header("deleted", StatusUnv | StatusDel)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;

    EXPECT_EQ(RunBoard(paths, c.Keys), 0);
    ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, c.Status}})}});
    EXPECT_EQ(Trimmed(RowText(10)), c.Tally);
  }
}

TEST(BaseScanTest, BaseListWalk) {
  struct Case {
    const char* Name;
    bool SecondHasHeaderFile;
    bool SecondHeaderFileIsDirectory;
    const char* Keys;
    int Exit;
    uint8_t Third;  // byte 257 of the third base's only header afterwards
  };
  const Case cases[] = {
      // A base that never had a message is no failure: the next is scanned.
      {"second without header file", false, false, "VCVC", 0, 0},
      {"second present", true, false, "VCVCVC", 0, 0},
      // A header file that cannot be opened ends the scan there.
      {"second not openable", true, true, "VC", 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("a", 4)}), Base("Two", "TWO", {Header("b", 4)}),
                  Base("Three", "THREE", {Header("c", 4)})};
    layout.Bases[1].WriteHeaderFile = c.SecondHasHeaderFile && !c.SecondHeaderFileIsDirectory;
    BoardPaths paths = WriteBoard(dir.Path, layout);
    if (c.SecondHeaderFileIsDirectory) {
      ASSERT_EQ(mkdir(paths.HeaderFiles[1].c_str(), 0755), 0);
    }
    Snapshot before = Take(paths);

    EXPECT_EQ(RunBoard(paths, c.Keys), c.Exit);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> changed = {
        {paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, 0}})},
        {paths.HeaderFiles[2], WithBytes(before.Bytes[5], {{StatusAt, c.Third}})}};
    if (c.SecondHasHeaderFile && !c.SecondHeaderFileIsDirectory) {
      changed.push_back({paths.HeaderFiles[1], WithBytes(before.Bytes[4], {{StatusAt, 0}})});
    }
    ExpectFiles(before, changed);
    if (c.Exit != 0) {
      EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to read " + BuiltHeaderPath(paths, "TWO"));
      EXPECT_EQ(Trimmed(RowText(6)), "Error number: 5");
      EXPECT_EQ(Trimmed(RowText(7)), "is a directory: " + paths.HeaderFiles[1]);
    }
  }
}

// Only a header file missing from an existing message directory makes an
// empty base; without the directory the scan stops at the first base.
TEST(BaseScanTest, MissingMessageDirectoryStopsTheReview) {
  TempDir dir;
  BoardSpec layout;
  layout.StoredMsgDir = dir.Path + "/GONE/";
  layout.Bases = {Base("One", "ONE", {Header("a", 4)}), Base("Two", "TWO", {Header("b", 4)})};
  BoardPaths paths = WriteBoard(dir.Path, layout);
  Snapshot before = Take(paths);

  EXPECT_EQ(RunBoard(paths, ""), 3);
  ExpectFiles(before);
  EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to read " + dir.Path + "/GONE/ONE.HDR");
  EXPECT_EQ(Trimmed(RowText(6)), "Error number: 3");
}

// A message directory stored on a drive that nothing maps: the closing
// screen names the drive and the variable to set, as start-up does.
TEST(BaseScanTest, MessageDirectoryOnAnUnmappedDriveIsNamed) {
  unsetenv("QUOR_DRIVE_D");
  TempDir dir;
  BoardSpec layout;
  layout.StoredMsgDir = "D:\\MSGS\\";
  layout.Bases = {Base("One", "ONE", {Header("a", 4)})};
  BoardPaths paths = WriteBoard(dir.Path, layout);
  Snapshot before = Take(paths);

  EXPECT_EQ(RunBoard(paths, ""), 3);
  ExpectFiles(before);
  EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to read D:\\MSGS\\ONE.HDR");
  EXPECT_EQ(Trimmed(RowText(6)), "Error number: 3");
  EXPECT_EQ(Trimmed(RowText(8)), "Drive D: is not mapped: set QUOR_DRIVE_D to its " + std::string(HostWords().HostDirectory));
  EXPECT_TRUE(RowAttrIs(8, 1, 63, 7));
}

// The base list's own ends: what is the end of the list and what a failure.
TEST(BaseScanTest, BaseListEnds) {
  struct Case {
    const char* Name;
    bool WriteList;
    size_t Bases;
    size_t TrailingBytes;
    bool HeaderFileIsDirectory;  // else the base never had a message
    int Exit;
    const char* FailedFile;  // under DataDir or MsgDir as stored
  };
  const Case cases[] = {
      {"empty list", true, 0, 0, false, 0, ""},
      {"trailing bytes only", true, 0, 100, false, 0, ""},
      {"trailing bytes after the last record", true, 1, 100, false, 0, ""},
      // The record before the trailing bytes was read: its base was scanned.
      {"trailing bytes after a base that fails", true, 1, 100, true, 5, "ONE.HDR"},
      {"missing list", false, 1, 0, false, 2, "MBASES.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    BoardSpec layout;
    for (size_t i = 0; i < c.Bases; ++i) layout.Bases.push_back(Base("One", "ONE", {}));
    for (auto& base : layout.Bases) base.WriteHeaderFile = false;
    layout.BaseListTrailingBytes = c.TrailingBytes;
    layout.WriteBaseList = c.WriteList;
    BoardPaths paths = WriteBoard(dir.Path, layout);
    if (c.HeaderFileIsDirectory) {
      ASSERT_EQ(mkdir(paths.HeaderFiles[0].c_str(), 0755), 0);
    }
    Snapshot before = Take(paths);

    EXPECT_EQ(RunBoard(paths, ""), c.Exit);
    ExpectFiles(before);
    if (c.Exit != 0) {
      std::string dirStored = c.WriteList ? paths.StoredMsgDir : paths.StoredDataDir;
      EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to read " + dirStored + c.FailedFile);
      EXPECT_EQ(Trimmed(RowText(6)), "Error number: " + std::to_string(c.Exit));
      // A scan that stopped early cannot tell that nothing waits.
      EXPECT_EQ(Trimmed(RowText(10)), "Offered 0, validated 0, deleted 0.");
    } else {
      EXPECT_EQ(Trimmed(RowText(5)), "");
      EXPECT_EQ(Trimmed(RowText(10)), "No unvalidated messages found.");
    }
  }
}

// Esc typed before the scan reads a header: nothing is offered, from this
// base or any later one; with no key script, an offer would end in 255.
TEST(BaseScanTest, EscDuringTheScanStopsTheOffers) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("a", 4), Header("b", 4), Header("c", 4)}),
                Base("Two", "TWO", {Header("d", 4)})};
  BoardPaths paths = WriteBoard(dir.Path, layout);
  Snapshot before = Take(paths);

  RunOptions options;
  options.Headless = true;
  options.TypedAhead = {27};
  EXPECT_EQ(RunQuor({paths.BoardDir}, options), 0);
  ExpectFiles(before);
  EXPECT_EQ(Trimmed(RowText(10)), "Offered 0, validated 0, deleted 0.");
}

TEST(BaseScanTest, PartialRecordAtTheEndIsNeverReadOrWritten) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("Three", "THREE", {Header("a", 4), Header("b", 4), Header("c", 4)})};
  layout.Bases[0].HeaderTrailingBytes = 100;
  BoardPaths paths = WriteBoard(dir.Path, layout);
  Snapshot before = Take(paths);
  ASSERT_EQ(before.Bytes[3].size(), 3 * 326 + 100u);

  // A fourth offer would run out of keys.
  EXPECT_EQ(RunBoard(paths, "CCVC"), 0);
  ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{652 + StatusAt, 0}})}});
}

TEST(BaseScanTest, ValidatedHeaderIsNotOfferedByTheNextRun) {
  const OneBaseBoard board({Header("a", 4)});
  const BoardPaths& paths = board.Paths;
  const Snapshot& before = board.Before;

  ASSERT_EQ(RunBoard(paths, "VC"), 0);
  Snapshot afterFirst = Take(paths);
  EXPECT_EQ(afterFirst.Bytes[3], WithBytes(before.Bytes[3], {{StatusAt, 0}}));
  // No keys at all: an offer would end the run with 255.
  EXPECT_EQ(RunBoard(paths, ""), 0);
  ExpectFiles(afterFirst);
}

// A stem that would leave the message directory names no file of the board:
// the base counts as empty and the next one is scanned.
TEST(BaseScanTest, StemThatLeavesTheMessageDirectoryIsAnEmptyBase) {
  const char* stems[] = {"../OUTSIDE", "..\\OUTSIDE", "/tmp/OUTSIDE", "C:OUTSIDE", ".."};
  for (const char* stem : stems) {
    SCOPED_TRACE(stem);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {Base("Odd", stem, {}), Base("Next", "NEXT", {Header("a", 4)})};
    layout.Bases[0].WriteHeaderFile = false;
    layout.Bases[0].WriteTextFile = false;
    BoardPaths paths = WriteBoard(dir.Path, layout);
    // A header file waiting one level up, where "../OUTSIDE" would lead.
    std::array<uint8_t, HeaderBytes> outside = MakeHeader(Header("outside", 4));
    std::string outsideFile = dir.Path + "/OUTSIDE.HDR";
    ASSERT_TRUE(WriteFileBytes(outsideFile, outside.data(), outside.size()));
    Snapshot before = Take(paths);

    EXPECT_EQ(RunBoard(paths, "VC"), 0);
    ExpectFiles(before, {{paths.HeaderFiles[1], WithBytes(before.Bytes[4], {{StatusAt, 0}})}});
    EXPECT_EQ(ReadFileBytes(outsideFile), std::vector<uint8_t>(outside.begin(), outside.end()));
  }
}

TEST(BaseScanTest, TallScreenKeepsNoRowOfTheEarlierText) {
  // S, Esc and C on the first message, then the second one is offered: no
  // row may still show the first message's text or the pager's bar.
  for (uint8_t rows : {25, 43, 50}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    TempDir dir;
    HeaderSpec first = Header("first", 4);
    first.Lines.clear();
    for (int n = 1; n <= 60; ++n) first.Lines.push_back("Earlier text " + std::to_string(n));
    BoardSpec layout;
    layout.Bases = {Base("Tall", "TALL", {first, Header("second", 4)})};
    BoardPaths paths = WriteBoard(dir.Path, layout);

    RunOptions options;
    options.Headless = true;
    options.Rows = rows;
    options.Keys = Keys("S\x1b" "C");
    ASSERT_EQ(RunQuor({paths.BoardDir}, options), 255);  // the script ends in the second menu
    EXPECT_EQ(Trimmed(RowText(3, 7, 12)), "second");
    for (int row = 7; row <= rows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(RowText(row).find("Earlier"), std::string::npos);
      EXPECT_EQ(RowText(row).find("Return to menu"), std::string::npos);
    }
  }
}

// MBASES.DAT names the files in capitals, the disk holds them in lower
// case: every base is still found, and the decisions land in those files.
TEST(BaseScanTest, LowerCaseBoardIsReviewedInItsOwnFiles) {
  TempDir dir;
  BoardSpec layout;
  layout.LowerCaseNames = true;
  layout.Bases = {Base("One", "ONE", {Header("a", 4), Header("b", 4)}), Base("Two", "TWO", {Header("c", 4)})};
  BoardPaths paths = WriteBoard(dir.Path, layout);
  ASSERT_EQ(paths.HeaderFiles[0], paths.MsgDir + "one.hdr");
  Snapshot before = Take(paths);

  // Each of the two runs finds the files afresh.
  EXPECT_EQ(RunBoard(paths, "VCDCVC"), 0);
  const auto one = WithBytes(before.Bytes[3], {{StatusAt, 0}, {326 + StatusAt, 5}});
  const auto two = WithBytes(before.Bytes[4], {{StatusAt, 0}});
  ExpectFiles(before, {{paths.HeaderFiles[0], one}, {paths.HeaderFiles[1], two}});
  EXPECT_EQ(RunBoard(paths, "DC"), 0);
  ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(one, {{326 + StatusAt, 4}})}, {paths.HeaderFiles[1], two}});
}

TEST(BaseScanTest, SameRunTwiceGivesTheSameScreen) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {ThreeHeaders(), Base("Empty", "EMPTY", {})};
  BoardPaths paths = WriteBoard(dir.Path, layout);
  Snapshot before = Take(paths);

  ASSERT_EQ(RunBoard(paths, "S\x1b" "CC"), 0);
  std::vector<uint8_t> first = Toolkit.VideoMemory;
  uint8_t col = Toolkit.CursorCol, row = Toolkit.CursorRow;
  ASSERT_EQ(RunBoard(paths, "S\x1b" "CC"), 0);
  EXPECT_EQ(Toolkit.VideoMemory, first);
  EXPECT_EQ(Toolkit.CursorCol, col);
  EXPECT_EQ(Toolkit.CursorRow, row);
  ExpectFiles(before);
}

// What one run's failure leaves must not reach the next.
TEST(BaseScanTest, FailureOfOneRunIsNotCarriedIntoTheNext) {
  TempDir failing;
  BoardSpec failingSpec;
  failingSpec.Bases = {Base("Never", "NEVER", {}), Base("Odd", "ODD", {})};
  failingSpec.Bases[0].WriteHeaderFile = false;
  failingSpec.Bases[1].WriteHeaderFile = false;
  BoardPaths failingPaths = WriteBoard(failing.Path, failingSpec);
  ASSERT_EQ(mkdir(failingPaths.HeaderFiles[1].c_str(), 0755), 0);
  TempDir clean;
  BoardSpec cleanSpec;
  cleanSpec.Bases = {Base("Never", "NEVER", {})};
  cleanSpec.Bases[0].WriteHeaderFile = false;
  BoardPaths cleanPaths = WriteBoard(clean.Path, cleanSpec);

  ASSERT_EQ(RunBoard(failingPaths, ""), 5);
  EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to read " + BuiltHeaderPath(failingPaths, "ODD"));
  std::vector<uint8_t> failedScreen = Toolkit.VideoMemory;

  EXPECT_EQ(RunBoard(cleanPaths, ""), 0);
  EXPECT_EQ(Trimmed(RowText(5)), "");
  EXPECT_EQ(Trimmed(RowText(6)), "");

  EXPECT_EQ(RunBoard(failingPaths, ""), 5);
  EXPECT_EQ(Toolkit.VideoMemory, failedScreen);
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// A header path longer than a DOS path string is taken whole: cut to 255
// characters it would name another file, which would then be offered and written.
TEST(BaseScanTest, HeaderPathLongerThanAPathStringIsTakenWhole) {
  TempDir dir;
  // "ONE.HDR" after this directory would be cut to "ONE.H".
  const std::string msgDir = dir.Path + "/" + std::string(250 - dir.Path.size() - 2, 'm') + "/";
  ASSERT_EQ(msgDir.size(), 250u);
  ASSERT_EQ(mkdir(msgDir.c_str(), 0755), 0);
  const auto decoy = MakeHeader(Header("decoy", 4));
  ASSERT_TRUE(WriteFileBytes(msgDir + "ONE.H", decoy.data(), decoy.size()));
  BoardSpec layout;
  layout.StoredMsgDir = msgDir;
  layout.Bases = {Base("One", "ONE", {})};
  layout.Bases[0].WriteHeaderFile = false;
  layout.Bases[0].WriteTextFile = false;
  BoardPaths paths = WriteBoard(dir.Path, layout);
  const auto header = MakeHeader(Header("a", 4));
  const std::string headerFile = msgDir + "ONE.HDR";
  ASSERT_TRUE(WriteFileBytes(headerFile, header.data(), header.size()));

  EXPECT_EQ(RunBoard(paths, "VC"), 0);
  EXPECT_EQ(ReadFileBytes(headerFile), WithBytes({header.begin(), header.end()}, {{StatusAt, 0}}));
  EXPECT_EQ(ReadFileBytes(msgDir + "ONE.H"), std::vector<uint8_t>(decoy.begin(), decoy.end()));
}

// S on a message whose text file is missing says so at once, over the menu,
// which stays: the decision made then is written, and the review stops
// once the menu is left.
TEST(BaseScanTest, TextThatCannotBeReadIsToldAtS) {
  struct Case {
    const char* Name;
    const char* Keys;
    int Exit;  // 255: the script ended with the menu open
    uint8_t First;
  };
  const Case cases[] = {
      {"told before any other key", "S", 255, 4},
      {"the decision made after it", "SVC", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("a", 4), Header("b", 4)})};
    layout.Bases[0].WriteTextFile = false;
    BoardPaths paths = WriteBoard(dir.Path, layout);
    Snapshot before = Take(paths);

    EXPECT_EQ(RunBoard(paths, c.Keys), c.Exit);
    ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, c.First}})}});
    if (c.Exit == 255) {
      const std::string note = RowWithPath("Text can't be read: not found: ", paths.MsgDir + "ONE.dat");
      EXPECT_EQ(Trimmed(RowText(8)), note);
      EXPECT_TRUE(RowAttrIs(8, 1, static_cast<int>(note.size()), 12));
      EXPECT_EQ(Trimmed(RowText(10, 24, 41)), "Select your choice");
    } else {
      EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to read " + paths.StoredMsgDir + "ONE.dat");
      EXPECT_EQ(Trimmed(RowText(10)), "Offered 1, validated 1, deleted 0.");
    }
  }
}

// Keys typed before a header was on screen are not taken as decisions on
// it; Esc among them still stops the scan.
TEST(BaseScanTest, KeysTypedBeforeTheOfferAreDropped) {
  struct Case {
    const char* Name;
    std::string TypedAhead;
    const char* Keys;
  };
  const Case cases[] = {
      {"decisions typed ahead", "cvcdc", "CCC"},
      {"Esc among them", "vc\x1b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const OneBaseBoard board({Header("a", 4), Header("b", 4), Header("c", 4)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;

    RunOptions options;
    options.Headless = true;
    options.Keys = Keys(c.Keys);
    options.TypedAhead = Keys(c.TypedAhead);
    EXPECT_EQ(RunQuor({paths.BoardDir}, options), 0);
    ExpectFiles(before);
  }
}

// Relative directories in RENEGADE.DAT lie below the board directory, not
// below wherever the program was started: run from inside another board,
// the board named is the one reviewed.
TEST(BaseScanTest, RelativeDirectoriesAreTakenFromTheBoardDirectory) {
  const char* forms[] = {"DATA/", "DATA\\"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    TempDir boardRoot, decoyRoot;
    BoardSpec layout;
    std::string msgs = form;
    msgs.replace(0, 4, "MSGS");
    layout.StoredDataDir = form;
    layout.StoredMsgDir = msgs;
    layout.Bases = {Base("One", "ONE", {Header("a", 4)})};
    BoardPaths board = WriteBoard(boardRoot.Path, layout);
    BoardPaths decoy = WriteBoard(decoyRoot.Path, layout);
    Snapshot boardBefore = Take(board);
    Snapshot decoyBefore = Take(decoy);

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(decoyRoot.Path.c_str()), 0);
    const int exit = RunBoard(board, "VC");
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(exit, 0);
    ExpectFiles(boardBefore, {{board.HeaderFiles[0], WithBytes(boardBefore.Bytes[3], {{StatusAt, 0}})}});
    ExpectFiles(decoyBefore);
  }
}

// The board directory is taken whole, however long: a cut at 80 refused
// boards that lie deeper, or named a sibling whose name is a prefix.
TEST(BaseScanTest, LongBoardDirectoriesAreTakenWhole) {
  struct Case {
    const char* Name;
    size_t Length;   // of the board directory, its separator included
    bool Sibling;    // a board at the directory cut to 80 characters
  };
  const Case cases[] = {
      {"75 characters", 75, false},
      {"150 characters", 150, false},
      {"a sibling named by the cut", 82, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    std::string boardDir = dir.Path + "/";
    while (boardDir.size() < c.Length) boardDir += "b";
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("a", 4)})};
    boardDir.pop_back();
    BoardPaths board = WriteBoard(boardDir, layout);
    ASSERT_EQ(board.BoardDir.size(), c.Length);
    Snapshot before = Take(board);
    std::optional<Snapshot> siblingBefore;
    if (c.Sibling) {
      BoardPaths sibling = WriteBoard(board.BoardDir.substr(0, 80), layout);
      siblingBefore = Take(sibling);
    }

    // The argument as a user types it, without the final separator.
    EXPECT_EQ(RunArgument(board.BoardDir.substr(0, c.Length - 1), "VC"), 0);
    ExpectFiles(before, {{board.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, 0}})}});
    if (siblingBefore) ExpectFiles(*siblingBefore);
  }
}

}  // namespace
}  // namespace quor::test
