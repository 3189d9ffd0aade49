// The real program in a pseudo-terminal beside a board that takes no locks:
// a second process packs the base as the board does (its copies written,
// held open, then renamed in), deletes and packs away the message on
// screen or its twin, or writes the decided record back whole with its
// older bytes; the board's files compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/ReviewFixturesLinux.h"

namespace quor::test {
namespace {

constexpr int ExitWaitMs = 60000;
constexpr uint8_t Unv = 4;
constexpr uint8_t Del = 1;
const char* const PackNote = "Message 2's base is being rewritten by another program: waiting";

// V, D or S typed while the board's pack copies the base (after it copied
// the record, before its renames): each waits for the pack to end, told on
// row 8, and then acts on the message in the new files.
TEST(NoLocksE2ETest, PackInProgressIsWaitedOut) {
  struct Case {
    const char* Keys;
    uint8_t Status;  // byte 257 of the message in the packed file
    const char* Tally;
  };
  const Case cases[] = {
      {"VC", 0, "Offered 2, validated 1, deleted 0."},
      {"DC", Unv | Del, "Offered 2, validated 0, deleted 1."},
      {"S", Unv, "Offered 2, validated 0, deleted 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Message("Gone", Del), Message("Mine", Unv), Message("Theirs", Unv)})};
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, layout, "Mine"));
    Peer pack;
    ASSERT_TRUE(pack.Start(PeerArgs({"pack", "HDR", "DAT", "copying"}, run.Paths)));
    ASSERT_EQ(pack.Line(), "copied");
    PtySend(*run.Quor, c.Keys);
    ASSERT_TRUE(PtyWaitForText(*run.Quor, PackNote));
    EXPECT_EQ(PtyCell(*run.Quor, 1, 8).Fg, 11);  // yellow
    pack.LetGo();
    EXPECT_EQ(pack.Line(), "packed");
    EXPECT_EQ(pack.Wait(), 0);
    const auto packed = ReadFileBytes(run.Paths.HeaderFiles[0]);
    ASSERT_EQ(packed.size(), 2 * HeaderBytes);
    if (std::string(c.Keys) == "S") {
      ASSERT_TRUE(PtyWaitForText(*run.Quor, "Return to menu"));
      EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 7)), "Text of Mine");
      PtySend(*run.Quor, "\x1b");
      ASSERT_TRUE(WaitForOffer(*run.Quor, "Mine"));
      PtySend(*run.Quor, "C");
    }
    ASSERT_TRUE(WaitForOffer(*run.Quor, "Theirs"));
    PtySend(*run.Quor, "C");
    EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
    EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), c.Tally);
    EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithStatus(packed, 0, c.Status));
  }
}

// Esc in S's wait for the board's pack gives up the S, not the review: the
// menu is back while the pack still stands.
TEST(NoLocksE2ETest, EscInTheWaitUnderSReturnsToTheMenu) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Message("Gone", Del), Message("Mine", Unv), Message("Theirs", Unv)})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Mine"));
  Peer pack;
  ASSERT_TRUE(pack.Start(PeerArgs({"pack", "HDR", "DAT", "copying"}, run.Paths)));
  ASSERT_EQ(pack.Line(), "copied");
  PtySend(*run.Quor, "S");
  ASSERT_TRUE(PtyWaitForText(*run.Quor, PackNote));
  PtySend(*run.Quor, "\x1b");
  ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor, RowHolds(10, "Select your choice")));
  EXPECT_FALSE(PtyShows(*run.Quor, "Return to menu"));
  pack.LetGo();
  EXPECT_EQ(pack.Line(), "packed");
  EXPECT_EQ(pack.Wait(), 0);
  PtySend(*run.Quor, "C");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Theirs"));
  PtySend(*run.Quor, "C");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), "Offered 2, validated 0, deleted 0.");
}

// A message is the text the sysop was shown: a twin with the same five
// fields, or another message that has them, is never taken for it; a copy
// that can't be told from one handled already is offered again; and what
// became of the run's last decision is on the closing screen.
TEST(NoLocksE2ETest, TwinsAreNeverTakenForTheMessageOnScreen) {
  struct Case {
    const char* Name;
    std::vector<HeaderSpec> Headers;
    std::vector<std::vector<std::string>> Changes;  // while the first offer's menu is open
    const char* Keys;
    std::vector<std::string> Next;  // offered afterwards, each left with C
    const char* Row8;               // at the first of them
    const char* Row12;              // the closing screen's
    const char* Tally;
  };
  const Case cases[] = {
      {"a message posted twice, the waiting copy deleted and packed away",
       {Message("Twice", 0), Message("Twice", Unv)}, {{"flags", "HDR", "1", "5"}, {"pack", "HDR", "DAT"}}, "DC", {},
       "", "Message 2 of One: changed on the board; nothing written", "Offered 1, validated 0, deleted 0."},
      {"two messages with the same fields, the one on screen packed away",
       {Message("Notice", Unv, "Text one"), Message("Notice", Unv, "Text two")},
       {{"flags", "HDR", "0", "5"}, {"pack", "HDR", "DAT"}}, "VC", {"Notice"},
       "Message 1 changed on the board meanwhile: nothing written",
       "Message 1 of One: changed on the board; nothing written", "Offered 2, validated 0, deleted 0."},
      {"a message posted twice, the copy left waiting validated elsewhere",
       {Message("Gone", Del), Message("Twice", Unv), Message("Twice", Unv)},
       {{"flags", "HDR", "1", "0"}, {"pack", "HDR", "DAT"}}, "C", {"Twice"}, "", "",
       "Offered 2, validated 0, deleted 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", c.Headers)};
    ReviewRun run;
    const std::string first = c.Headers[0].StatusFlags & Unv ? c.Headers[0].Subject : c.Headers[1].Subject;
    ASSERT_TRUE(StartReview(run, layout, first));
    for (const auto& change : c.Changes) ASSERT_EQ(RunTool("BoardPeer", PeerArgs(change, run.Paths)), 0);
    const auto changed = ReadFileBytes(run.Paths.HeaderFiles[0]);
    PtySend(*run.Quor, c.Keys);
    for (size_t i = 0; i < c.Next.size(); ++i) {
      ASSERT_TRUE(WaitForOffer(*run.Quor, c.Next[i]));
      if (i == 0) {
        EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 8)), c.Row8);
      }
      PtySend(*run.Quor, "C");
    }
    EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
    EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), c.Tally);
    EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 12)), c.Row12);
    EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), changed);
  }
}

// S on a message whose twin in fields stands where it stood: the text of
// the message on screen is gone, and another's is not shown for it.
TEST(NoLocksE2ETest, AnotherMessagesTextIsNeverShown) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Message("Notice", Unv, "Text one"), Message("Notice", Unv, "Text two")})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Notice"));
  ASSERT_EQ(RunTool("BoardPeer", PeerArgs({"flags", "HDR", "0", "5"}, run.Paths)), 0);
  ASSERT_EQ(RunTool("BoardPeer", PeerArgs({"pack", "HDR", "DAT"}, run.Paths)), 0);
  PtySend(*run.Quor, "S");
  ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor, RowHolds(8, "Message 1 changed on the board meanwhile: its text is gone")));
  EXPECT_FALSE(PtyShows(*run.Quor, "Text two"));
  PtySend(*run.Quor, "C");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Notice"));
  PtySend(*run.Quor, "C");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
}

// A node's whole-record write of the decided record with the bytes it read
// before Quor's write (the board's read-modify-write, no lock): caught by
// the check at the run's end, applied again, and named on the closing
// screen; the tally counts what holds on disk.
TEST(NoLocksE2ETest, DecisionUndoneByANodesWholeRecordWriteIsAppliedAgain) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Message("Mine", Unv), Message("Theirs", Unv)})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Mine"));
  Peer node;
  ASSERT_TRUE(node.Start(PeerArgs({"rmw", "HDR", "0"}, run.Paths)));
  ASSERT_EQ(node.Line(), "read");
  PtySend(*run.Quor, "VC");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Theirs"));
  ASSERT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithStatus(run.Before, 0, 0));
  // The node writes back what it read: Quor's byte undone.
  EXPECT_EQ(node.Wait(), 0);
  ASSERT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
  PtySend(*run.Quor, "C");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), "Offered 2, validated 1, deleted 0.");
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 12)), "Message 1 of One: written again by the board; applied again");
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithStatus(run.Before, 0, 0));
}

// D and then Ctrl-C: nothing is written, and the screen left in the
// terminal shows the message's flags as they are on disk, not as toggled.
TEST(NoLocksE2ETest, BreakLeavesThePanelAsItIsOnDisk) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Message("Mine", Unv)})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Mine"));
  PtySend(*run.Quor, "D");
  ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor, [](PtyProcess& p) { return PtyRowText(p, 5).find("DEL") != std::string::npos; }));
  PtySend(*run.Quor, "\x03");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 255);
  const std::string flags = PtyRowText(*run.Quor, 5);
  EXPECT_NE(flags.find("Del"), std::string::npos) << flags;
  EXPECT_NE(flags.find("UNV"), std::string::npos) << flags;
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// Once the scan has gone on to another base, a break leaves that base's
// panel: the last base's message is not drawn back over it.
TEST(NoLocksE2ETest, BreakInALaterBaseLeavesItsOwnPanel) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Message("Mine", Unv)}), Base("Two", "TWO", {Message("Theirs", Unv)})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Mine"));
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", run.Paths.HeaderFiles[1], "0", "-1"}));
  PtySend(*run.Quor, "DC");
  ASSERT_TRUE(PtyWaitForText(*run.Quor, "is locked by another program: waiting"));
  PtySend(*run.Quor, "\x03");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 255);
  const std::string left = PtyRows(*run.Quor, 1, 25);
  EXPECT_EQ(left.find("Mine"), std::string::npos) << left;
  peer.LetGo();
  EXPECT_EQ(peer.Wait(), 0);
}

}  // namespace
}  // namespace quor::test
