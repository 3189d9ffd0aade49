// quor --log in-process: the lines appended to the board's own sysop log,
// byte for byte, on both generations and as a DOS emulator shares the
// board; the plain lines of --log=FILE; a log that can't be written, told
// on row 8 and on the closing screen while the review goes on; and nothing
// made or changed but the header's byte and the log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Quor.h"
#include "platform/SystemWords.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "support/ScreenText.h"

namespace quor::test {
namespace {

constexpr uint8_t Unv = 4;
constexpr uint8_t Del = 1;

struct DecisionLogFixture : ::testing::Test {
  void SetUp() override { ClearDriveVariables(); }
  void TearDown() override { ClearDriveVariables(); }
};

std::string AsText(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Three waiting messages: the second's subject and sender hold what would
// break the log's line (a line's end, ^Z) and colour codes, one of which
// only shows once another is taken out.
std::vector<BaseSpec> ThreeDecisions() {
  HeaderSpec second = Header("Se^0cond\r\n|0|011x", Unv);
  second.FromName = "|12Mal^3lory\x1a";
  return {Base("|11General |15Chat", "GENERAL", {Header("First", Unv), Header("Old", 0), second}),
          Base("^3Caf\x82", "CAFE", {Header("Third", Unv)})};
}
// V C, D C, then V D and Q on the third.
constexpr const char* ThreeDecisionKeys = "VCDCVDQ";
const std::string ThreeDecisionLines =
    "   ^5Quor^1: validated \"First\" by Mara Quill in ^5General Chat^1\r\n"
    "   ^5Quor^1: deleted \"Second  x\" by Mallory  in ^5General Chat^1\r\n"
    "   ^5Quor^1: validated and deleted \"Third\" by Mara Quill in ^5Caf\x82^1\r\n"
    "   ^5Quor^1: review ended: offered 3, validated 2, deleted 2^1\r\n";

// Every file of the board as it was, but the header files the decisions
// changed and the log with the lines expected (none: no log at all).
void ExpectOnlyTheLogAndTheBytes(const std::string& root, const std::map<std::string, std::vector<uint8_t>>& before,
                                 const BoardPaths& board, const std::string& logFile, const std::string* log) {
  std::map<std::string, std::vector<uint8_t>> expected = before;
  expected.at(FileKey(board.HeaderFiles[0])).at(StatusAt) = 0;
  expected.at(FileKey(board.HeaderFiles[0])).at(2 * HeaderBytes + StatusAt) = Unv | Del;
  expected.at(FileKey(board.HeaderFiles[1])).at(StatusAt) = Del;
  if (log != nullptr) expected[FileKey(logFile)].assign(log->begin(), log->end());
  EXPECT_EQ(EveryFile(root), expected);
}

// The board's line form, byte for byte: three spaces, the text, ^1, CR LF;
// the board's own lines before them kept; a log made where there was none.
TEST_F(DecisionLogFixture, DecisionsGoToTheBoardsLogInItsOwnLineForm) {
  struct Row {
    const char* name;
    std::function<void(BoardSpec&)> shape;
    std::string already;  // the log as the board's nodes left it; empty: no log yet
  };
  const Row rows[] = {
      {"before 1.20, host paths, no log yet", [](BoardSpec&) {}, ""},
      {"1.20, DOS paths inferred, the nodes' log in lower case",
       [](BoardSpec& s) {
         s.Generation = BoardGeneration::Modern;
         s.PathForm = StoredPathForm::Dos;
         s.LowerCaseNames = true;
       },
       "   ^3Node 1: Mara Quill logged on^1\r\n"},
      {"1.20, a logs directory stored relative to the board's",
       [](BoardSpec& s) {
         s.Generation = BoardGeneration::Modern;
         s.StoredLogsDir = "LOGS\\";
       },
       "   ^3Node 2 up^1\r\n"},
      // Not "C:\RG\LOGSSYSOP.LOG" beside it.
      {"DOS paths, the logs directory stored without its separator",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.StoredLogsDir = s.DosBoardDir + "LOGS";
       },
       ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = ThreeDecisions();
    layout.LogsSubdir = "LOGS";
    r.shape(layout);
    const BoardPaths board = WriteBoard(dir.Path, layout);
    if (!r.already.empty()) {
      ASSERT_TRUE(WriteFileBytes(board.LogFile, r.already));
    }
    const auto before = EveryFile(dir.Path);

    EXPECT_EQ(RunQuor({"--log", board.BoardDir}, HeadlessRun(ThreeDecisionKeys)), 0);
    const std::string log = r.already + ThreeDecisionLines;
    ExpectOnlyTheLogAndTheBytes(dir.Path, before, board, board.LogFile, &log);
    EXPECT_EQ(Trimmed(RowText(9)), "");
  }
}

// Without --log nothing but the status bytes is written, where the board
// has a logs directory too.
TEST_F(DecisionLogFixture, WithoutLogNothingButStatusBytesIsWritten) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = ThreeDecisions();
  layout.LogsSubdir = "LOGS";
  const BoardPaths board = WriteBoard(dir.Path, layout);
  const auto before = EveryFile(dir.Path);
  EXPECT_EQ(RunQuor({board.BoardDir}, HeadlessRun(ThreeDecisionKeys)), 0);
  ExpectOnlyTheLogAndTheBytes(dir.Path, before, board, board.LogFile, nullptr);
}

// A break ends the run at once (no check of the decisions on disk, no
// closing screen), and what it wrote before is logged all the same.
TEST_F(DecisionLogFixture, DecisionsWrittenBeforeABreakAreLogged) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = ThreeDecisions();
  layout.LogsSubdir = "LOGS";
  const BoardPaths board = WriteBoard(dir.Path, layout);
  // The script ends at the third offer, as a break would.
  EXPECT_EQ(RunQuor({"--log", board.BoardDir}, HeadlessRun("VCDC")), 255);
  EXPECT_EQ(AsText(ReadFileBytes(board.LogFile)),
            "   ^5Quor^1: validated \"First\" by Mara Quill in ^5General Chat^1\r\n"
            "   ^5Quor^1: deleted \"Second  x\" by Mallory  in ^5General Chat^1\r\n"
            "   ^5Quor^1: review ended by a break: offered 3^1\r\n");
}

// --log=FILE: a plain line for each decision (its time, the base, the
// message's number, the sender, the subject, what was done and what came
// of it), one for the end, in the text of --list's fields.
TEST_F(DecisionLogFixture, PlainLinesGoToTheFileNamed) {
  TempDir dir, elsewhere;
  BoardSpec layout;
  layout.Bases = ThreeDecisions();
  layout.LogsSubdir = "LOGS";
  const BoardPaths board = WriteBoard(dir.Path, layout);
  const std::string file = elsewhere.Path + "/quor.log";
  ASSERT_TRUE(WriteFileBytes(file, std::string("earlier\n")));
  const auto before = EveryFile(dir.Path);

  EXPECT_EQ(RunQuor({"--log=" + file, board.BoardDir}, HeadlessRun(ThreeDecisionKeys)), 0);
  const std::string end(HostWords().LineEnd);
  const std::vector<std::string> expected = {
      "General Chat\t1\tMara Quill\tFirst\tvalidated\tsaved",
      "General Chat\t3\tMallory \tSecond  |01x\tdeleted\tsaved",
      "Caf\xC3\xA9\t1\tMara Quill\tThird\tvalidated and deleted\tsaved",
      "review ended: offered 3, validated 2, deleted 2",
  };
  std::string text = AsText(ReadFileBytes(file));
  ASSERT_EQ(text.rfind("earlier\n", 0), 0u) << text;
  text.erase(0, 8);
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    // The time first: "YYYY-MM-DD HH:MM:SS" and a tab.
    ASSERT_GE(text.size(), 20u);
    for (size_t i : {4, 7}) EXPECT_EQ(text[i], '-');
    EXPECT_EQ(text[10], ' ');
    for (size_t i : {13, 16}) EXPECT_EQ(text[i], ':');
    EXPECT_EQ(text[19], '\t');
    const size_t stop = text.find(end);
    ASSERT_NE(stop, std::string::npos);
    EXPECT_EQ(text.substr(20, stop - 20), line);
    text.erase(0, stop + end.size());
  }
  EXPECT_EQ(text, "");
  // Nothing in the board's logs directory: the file named instead.
  std::map<std::string, std::vector<uint8_t>> unchanged = EveryFile(dir.Path);
  std::map<std::string, std::vector<uint8_t>> was = before;
  for (const std::string& decided : board.HeaderFiles) {
    unchanged.erase(FileKey(decided));
    was.erase(FileKey(decided));
  }
  EXPECT_EQ(unchanged, was);
}

// Where no line can be written, the first offer says so on row 8 (in
// yellow, until something else must be said there), the review goes on and
// saves its decisions, and the closing screen says it again on row 9.
// Nothing is made where the board has no logs directory.
TEST_F(DecisionLogFixture, ALogThatCantBeWrittenIsToldAndTheReviewGoesOn) {
  struct Row {
    const char* name;
    std::function<void(BoardSpec&)> shape;
    std::function<std::string(const BoardPaths&)> note;  // after "Decisions can't be logged: "
  };
  const Row rows[] = {
      {"no logs directory stored",
       [](BoardSpec& s) { s.StoredLogsDir = ""; },
       [](const BoardPaths& b) { return "the board names no logs directory: " + b.BoardDir + "RENEGADE.DAT"; }},
      {"a logs directory that isn't there",
       [](BoardSpec& s) { s.StoredLogsDir = s.DosBoardDir + "NOLOGS\\"; s.PathForm = StoredPathForm::Dos; },
       [](const BoardPaths& b) { return "directory not found: " + b.BoardDir + "NOLOGS/SYSOP.LOG"; }},
      {"a directory where the log would be",
       [](BoardSpec& s) { s.LogsSubdir = "LOGS"; },
       [](const BoardPaths& b) {
         std::filesystem::create_directory(b.LogFile);
         return "is a directory: " + b.LogFile;
       }},
  };
  for (const Row& r : rows) {
    for (const char* keys : {"VC", "VCC"}) {
      SCOPED_TRACE(std::string(r.name) + (keys[2] == 0 ? ", at the second offer" : ", on the closing screen"));
      TempDir dir;
      BoardSpec layout;
      layout.Bases = {Base("One", "ONE", {Header("first", Unv), Header("second", Unv)})};
      r.shape(layout);
      const BoardPaths board = WriteBoard(dir.Path, layout);
      const std::string told = r.note(board);
      const auto before = EveryFile(dir.Path);

      // "VC": the script ends at the second offer, as a break would.
      EXPECT_EQ(RunQuor({"--log", board.BoardDir}, HeadlessRun(keys)), keys[2] == 0 ? 255 : 0);
      const std::string reason = told.substr(0, told.find(": ") + 2);
      const std::string row = RowWithPath("Decisions can't be logged: " + reason, told.substr(reason.size()));
      const int at = keys[2] == 0 ? 8 : 9;
      EXPECT_EQ(Trimmed(RowText(at)), row);
      EXPECT_TRUE(RowAttrIs(at, 1, static_cast<int>(row.size()), 14));
      std::map<std::string, std::vector<uint8_t>> expected = before;
      expected.at(FileKey(board.HeaderFiles[0])).at(StatusAt) = 0;
      EXPECT_EQ(EveryFile(dir.Path), expected);
      EXPECT_FALSE(std::filesystem::exists(dir.Path + "/NOLOGS"));
    }
  }
}

}  // namespace
}  // namespace quor::test
