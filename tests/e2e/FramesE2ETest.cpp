// What reaches the terminal between the screens the review waits on: only
// the screen that is seen (and the progress line of a long search), and a
// hidden cursor parked where the terminal cannot hide it.
#include <fcntl.h>
#include <time.h>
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

// The program's frame interval: work that takes less shows nothing of its own.
constexpr double FrameIntervalMs = 50;

// Offers One and Two next to each other, Far 10,000 records (25 blocks)
// after Two; then a base of records that wait for nothing (a sparse file:
// zero bytes, 10 GB, longer to read than a frame interval on any machine),
// and Three in the base after it. The long base is one of its own: the
// bases with offers stay quick to read whole.
constexpr long FarRecords = 10000;
constexpr long StretchRecords = 32000000;

void WriteStretchedBoard(ReviewRun& run) {
  BoardSpec layout;
  layout.Bases = {Base("General", "GENERAL", {Header("Subject-One", 4), Header("Subject-Two", 4)}),
                  Base("Stretch", "STRETCH", {Header("Subject-Read", 0)}),
                  Base("Later", "LATER", {Header("Subject-Three", 4)})};
  WriteReviewBoard(run, layout);
  const auto far = MakeHeader(Header("Subject-Far", 4));
  const int fd = open(run.Paths.HeaderFiles[0].c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, far.data(), far.size(), static_cast<off_t>(1 + FarRecords) * 326),
            static_cast<ssize_t>(far.size()));
  close(fd);
  ASSERT_EQ(truncate(run.Paths.HeaderFiles[1].c_str(), static_cast<off_t>(StretchRecords) * 326), 0);
}

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

TEST(FramesE2E, OnlyTheScreenThatIsSeenIsSent) {
  ReviewRun run;
  ASSERT_NO_FATAL_FAILURE(WriteStretchedBoard(run));
  const double started = NowMs();
  run.Quor = StartQuor(run.Paths);
  PtyProcess& p = *run.Quor;
  ASSERT_TRUE(WaitForOffer(p, "Subject-One"));
  // Start-up shows nothing of its own: the first screen is the first offer's.
  if (NowMs() - started < FrameIntervalMs) {
    EXPECT_EQ(PtyOutput(p).find("SEARCHING"), std::string::npos) << PtyOutput(p);
  }
  ASSERT_TRUE(PtyStaysInKeyWait(p, OperatorPaceMs));

  // The next offer is found at once, or 25 blocks on: what is sent turns the
  // one offer's screen into the other's. The menu erased, the fields
  // blanked and the searching marker between them never reach the
  // terminal, unless the search has lasted a frame interval.
  struct Step {
    const char* next;
    bool timed;        // the search may take long on a busy machine: judged by its time
    bool sameLengths;  // its fields as long as the last offer's: no filler is new
  };
  for (const Step step : {Step{"Subject-Two", false, true}, Step{"Subject-Far", true, false}}) {
    SCOPED_TRACE(step.next);
    const size_t before = PtyOutput(p).size();
    const double sent = NowMs();
    PtySend(p, "C");
    ASSERT_TRUE(WaitForOffer(p, step.next));
    const double tookMs = NowMs() - sent;
    const std::string next = PtyOutput(p).substr(before);
    if (!step.timed || tookMs < FrameIntervalMs) {
      EXPECT_EQ(next.find("SEARCHING"), std::string::npos) << next;
      if (step.sameLengths) {
        EXPECT_EQ(next.find("\u2219"), std::string::npos) << "a field's filler: " << next;
      }
      EXPECT_EQ(next.find("Select your choice"), std::string::npos) << "the menu again: " << next;
      EXPECT_LT(next.size(), 200u) << next;
    }
    ASSERT_TRUE(PtyStaysInKeyWait(p, OperatorPaceMs));
  }

  // A key that changes nothing on the screen sends nothing.
  size_t before = PtyOutput(p).size();
  PtySend(p, "x");
  ASSERT_TRUE(PtyWaitForKeyWait(p));
  EXPECT_EQ(PtyOutput(p).substr(before), "");

  // The next offer lies behind a long search: its progress line shows.
  ASSERT_TRUE(PtyStaysInKeyWait(p, OperatorPaceMs));
  PtySend(p, "C");
  ASSERT_TRUE(PtyWaitForText(p, "[SEARCHING]", 20000));
  ASSERT_TRUE(WaitForOffer(p, "Subject-Three", 60000));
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
