// quor --log beside what Linux brings: a logs directory or log that this
// user may not write (as a user without rights, where the tests run as
// root), a link planted at the log, a decision whose write fails, and
// another node appending to the same log at the same time.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Quor.h"
#include "platform/SharedFilesLinux.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "support/ReviewFixturesLinux.h"
#include "support/ScreenText.h"

namespace quor::test {
namespace {

constexpr uint8_t Unv = 4;

std::string AsText(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A log this user can't have is told at the first offer and on the closing
// screen; the review goes on and saves its decisions; the file a planted
// link names is left as it was.
TEST(DecisionLogLinuxTest, ALogThisUserCantWriteIsToldAndTheReviewGoesOn) {
  struct Case {
    const char* Name;
    std::function<void(const BoardPaths&, const std::string& elsewhere)> Deny;
    std::string Reason;
  };
  const Case cases[] = {
      {"a logs directory this user may not write",
       [](const BoardPaths& b, const std::string&) { chmod(b.LogsDir.c_str(), 0555); }, "access denied: "},
      {"a log this user may not write",
       [](const BoardPaths& b, const std::string&) {
         WriteFileBytes(b.LogFile, std::string("   ^3Node 1 up^1\r\n"));
         chmod(b.LogFile.c_str(), 0444);
       },
       "access denied: "},
      {"a link planted at the log",
       [](const BoardPaths& b, const std::string& elsewhere) { symlink(elsewhere.c_str(), b.LogFile.c_str()); },
       "a symbolic link: "},
  };
  for (const Case& c : cases) {
    for (const std::string keys : {"VC", "VCC"}) {
      SCOPED_TRACE(std::string(c.Name) + (keys == "VC" ? ", at the second offer" : ", on the closing screen"));
      TempDir dir;
      BoardSpec layout;
      layout.Bases = {Base("One", "ONE", {Header("first", Unv), Header("second", Unv)})};
      layout.LogsSubdir = "LOGS";
      const BoardPaths board = WriteBoard(dir.Path, layout);
      OpenToEveryone(dir.Path);
      // The decisions themselves may be saved.
      chmod(board.HeaderFiles[0].c_str(), 0666);
      const std::string elsewhere = dir.Path + "/profile";
      ASSERT_TRUE(WriteFileBytes(elsewhere, std::string("PATH=/bin\n")));
      chmod(elsewhere.c_str(), 0666);
      c.Deny(board, elsewhere);
      const auto before = EveryFile(dir.Path);

      std::string rows;
      const int code = AsUserWithoutRights(
          [&](std::string& said) {
            const int exit = RunQuor({"--log", board.BoardDir}, HeadlessRun(keys));
            const int row = keys == "VC" ? 8 : 9;
            said = Trimmed(RowText(row)) + "|" + (RowAttrIs(row, 1, 30, 14) ? "yellow" : "not yellow");
            return exit;
          },
          rows);
      ASSERT_NE(code, -1) << "no user without rights could be had: " << strerror(errno);
      EXPECT_EQ(code, keys == "VC" ? 255 : 0);
      EXPECT_EQ(rows, RowWithPath("Decisions can't be logged: " + c.Reason, board.LogFile) + "|yellow");
      std::map<std::string, std::vector<uint8_t>> expected = before;
      expected.at(FileKey(board.HeaderFiles[0])).at(StatusAt) = 0;
      EXPECT_EQ(EveryFile(dir.Path), expected);
    }
  }
}

// A decision whose write fails is logged with the reason, and the line for
// the end says what stopped the review.
TEST(DecisionLogLinuxTest, ADecisionThatCouldNotBeSavedIsLoggedSo) {
  FileSystemCalls calls = LinuxFileCalls();
  calls.Open = OpenRefusingUpdate;
  RefusedUpdateErrno = EROFS;
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("first", Unv), Header("second", Unv)})};
  layout.LogsSubdir = "LOGS";
  const BoardPaths board = WriteBoard(dir.Path, layout);
  RunOptions options = HeadlessRun("VC");
  options.Calls = &calls;
  EXPECT_EQ(RunQuor({"--log", board.BoardDir}, options), 5);
  EXPECT_EQ(AsText(ReadFileBytes(board.LogFile)),
            "   ^5Quor^1: validated \"first\" by Mara Quill in ^5One^1, could not be saved: read-only file system^1\r\n"
            "   ^5Quor^1: review stopped by error 5: offered 1, validated 0, deleted 0^1\r\n");
}

// Another node writes its own lines into the log while Quor appends its
// own: every line of each is there, whole, in its own order.
TEST(DecisionLogLinuxTest, ANodeWritingItsLogMeanwhileLosesNothing) {
  constexpr int Decisions = 300;
  TempDir dir;
  BoardSpec layout;
  std::vector<HeaderSpec> headers;
  for (int i = 0; i < Decisions; ++i) headers.push_back(Header("m" + std::to_string(i), Unv));
  layout.Bases = {Base("One", "ONE", headers)};
  layout.LogsSubdir = "LOGS";
  const BoardPaths board = WriteBoard(dir.Path, layout);
  std::string keys;
  for (int i = 0; i < Decisions; ++i) keys += "VC";

  Peer node;
  ASSERT_TRUE(node.Start({"log", board.LogFile, "^3Node 2 line"}));
  ASSERT_EQ(node.Line(), "logging");
  EXPECT_EQ(RunQuor({"--log", board.BoardDir}, HeadlessRun(keys)), 0);
  node.LetGo();
  const std::string logged = node.Line();
  ASSERT_EQ(logged.rfind("logged ", 0), 0u) << logged;
  const long nodeLines = std::stol(logged.substr(7));
  EXPECT_EQ(node.Wait(), 0);

  std::vector<std::string> ours;
  for (int i = 0; i < Decisions; ++i) {
    ours.push_back("   ^5Quor^1: validated \"m" + std::to_string(i) + "\" by Mara Quill in ^5One^1");
  }
  ours.push_back("   ^5Quor^1: review ended: offered " + std::to_string(Decisions) + ", validated " +
                 std::to_string(Decisions) + ", deleted 0^1");
  const std::string text = AsText(ReadFileBytes(board.LogFile));
  size_t nextOurs = 0;
  long nextNode = 0;
  int interleaved = 0;  // node lines between our first and last
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line cut at the end: " << text.substr(at);
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (nextOurs < ours.size() && line == ours[nextOurs]) {
      ++nextOurs;
    } else if (line == "   ^3Node 2 line " + std::to_string(nextNode) + "^1") {
      ++nextNode;
      if (nextOurs > 0 && nextOurs < ours.size()) ++interleaved;
    } else {
      FAIL() << "a line lost or cut: \"" << line << "\" after " << nextOurs << " of ours and " << nextNode
             << " of the node's";
    }
  }
  EXPECT_EQ(nextOurs, ours.size());
  EXPECT_EQ(nextNode, nodeLines);
  // How far the two interleaved in this run, for whoever reads its output.
  std::cout << "node lines between Quor's first and last: " << interleaved << "\n";
}

}  // namespace
}  // namespace quor::test
