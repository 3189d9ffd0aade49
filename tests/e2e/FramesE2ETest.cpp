// What reaches the terminal between the screens the review waits on: only
// the screen that is seen (and the progress line of a long search), and a
// hidden cursor parked where the terminal cannot hide it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/ReviewFixturesLinux.h"

namespace quor::test {
namespace {

constexpr int ExitWaitMs = 60000;
// How long the operator looks at an offer before the key: longer than the
// program's frame interval, so that a frame due by time alone would be sent.
constexpr int OperatorPaceMs = 200;

// Offers One and Two next to each other, then a long stretch of records that
// wait for nothing (a sparse file: zero bytes), then Three.
constexpr long StretchRecords = 20000;

void WriteStretchedBoard(ReviewRun& run) {
  BoardSpec layout;
  layout.Bases = {Base("General", "GENERAL", {Header("Subject-One", 4), Header("Subject-Two", 4)})};
  WriteReviewBoard(run, layout);
  const auto three = MakeHeader(Header("Subject-Three", 4));
  const int fd = open(run.Paths.HeaderFiles[0].c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const off_t at = static_cast<off_t>(2 + StretchRecords) * 326;
  ASSERT_EQ(pwrite(fd, three.data(), three.size(), at), static_cast<ssize_t>(three.size()));
  close(fd);
}

TEST(FramesE2E, OnlyTheScreenThatIsSeenIsSent) {
  ReviewRun run;
  ASSERT_NO_FATAL_FAILURE(WriteStretchedBoard(run));
  run.Quor = StartQuor(run.Paths);
  PtyProcess& p = *run.Quor;
  ASSERT_TRUE(WaitForOffer(p, "Subject-One"));
  ASSERT_TRUE(PtyStaysInKeyWait(p, OperatorPaceMs));

  // The next offer is found at once: what is sent turns the one offer's
  // screen into the other's. The menu erased, the fields blanked and the
  // searching marker between them never reach the terminal.
  size_t before = PtyOutput(p).size();
  PtySend(p, "C");
  ASSERT_TRUE(WaitForOffer(p, "Subject-Two"));
  const std::string next = PtyOutput(p).substr(before);
  EXPECT_EQ(next.find("SEARCHING"), std::string::npos) << next;
  EXPECT_EQ(next.find("\u2219"), std::string::npos) << "a field's filler: " << next;
  EXPECT_EQ(next.find("Select your choice"), std::string::npos) << "the menu again: " << next;
  EXPECT_LT(next.size(), 200u) << next;

  // A key that changes nothing on the screen sends nothing.
  ASSERT_TRUE(PtyStaysInKeyWait(p, OperatorPaceMs));
  before = PtyOutput(p).size();
  PtySend(p, "x");
  ASSERT_TRUE(PtyWaitForKeyWait(p));
  EXPECT_EQ(PtyOutput(p).substr(before), "");

  // The next offer lies behind a long search: its progress line shows.
  ASSERT_TRUE(PtyStaysInKeyWait(p, OperatorPaceMs));
  PtySend(p, "C");
  ASSERT_TRUE(PtyWaitForText(p, "[SEARCHING]", 20000));
  ASSERT_TRUE(WaitForOffer(p, "Subject-Three"));
  PtySend(p, "Q");
  EXPECT_EQ(PtyWaitExit(p, ExitWaitMs), 0);
}

// A terminal without civis shows its cursor all the time: while the program
// has it hidden, it waits in the bottom-right cell instead of on the text.
TEST(FramesE2E, HiddenCursorParkedWhereTheTerminalCannotHideIt) {
  TempDir terminfo;
  const std::string source = terminfo.Path + "/entries.src";
  std::ofstream(source) << "quor-nocivis|xterm-256color that cannot hide its cursor,\n"
                           "\tcivis@, use=xterm-256color,\n";
  ASSERT_EQ(std::system(("tic -o '" + terminfo.Path + "' '" + source + "'").c_str()), 0);

  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};
  struct Case {
    const char* term;
    bool parked;
  };
  const Case cases[] = {{"vt100", true}, {"quor-nocivis", true}, {"xterm-256color", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtyOptions options;
    options.Term = c.term;
    options.Env = {"TERMINFO=" + terminfo.Path};
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, layout, "Subject-One", options));
    PtyProcess& p = *run.Quor;
    auto expectCursor = [&](const char* where) {
      SCOPED_TRACE(where);
      if (c.parked) {
        EXPECT_EQ(PtyCursorCol(p), 80);
        EXPECT_EQ(PtyCursorRow(p), 25);
      } else {
        EXPECT_FALSE(PtyCursorVisible(p));
      }
    };
    expectCursor("the menu");
    PtySend(p, "S");
    ASSERT_TRUE(PtyWaitForKeyWait(p, RowHolds(25, "Esc-Return to menu")));
    expectCursor("the pager");
    PtySend(p, "\x1b");
    ASSERT_TRUE(WaitForOffer(p, "Subject-One"));
    expectCursor("the menu again");
    PtySend(p, "Q");
    EXPECT_EQ(PtyWaitExit(p, ExitWaitMs), 0);
    // Handed back shown, where the program left it, as on any terminal.
    EXPECT_TRUE(PtyCursorVisible(p));
    EXPECT_LT(PtyCursorRow(p), 25);
  }
}

}  // namespace
}  // namespace quor::test
