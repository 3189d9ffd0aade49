// The real program in a pseudo-terminal while a second process does to the
// board what the board's own upkeep does (its pack, its trimming, an edit,
// a base written again, a lock held while a copy is renamed in) between the
// offer and the decision; the board's files compared byte for byte.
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

// What the board did to the base while the menu was open, and where the
// decision went: onto the message where the upkeep left it, or nowhere; the
// messages still waiting offered once each, none twice.
TEST(UpkeepE2ETest, DecisionFollowsTheMessageThroughTheBoardsUpkeep) {
  struct Case {
    const char* Name;
    std::vector<HeaderSpec> Headers;
    std::vector<std::string> Before;  // offered first, each left with C
    std::string Offered;
    std::vector<std::vector<std::string>> Changes;
    const char* Keys;
    std::vector<std::string> Next;  // offered afterwards, each left with C
    const char* Note;               // row 8 at the first of them
    long DecidedAt;                 // the record that takes the decision; -1: none
    uint8_t Status;                 // its byte 257 afterwards
    const char* Tally;
  };
  const Case cases[] = {
      {"the pack gives it a new text position",
       {Message("Gone", Del), Message("Mine", Unv), Message("Theirs", Unv)}, {}, "Mine", {{"pack", "HDR", "DAT"}},
       "DC", {"Theirs"}, "Message 2 changed on the board meanwhile: decision applied to message 1", 0, Unv | Del,
       "Offered 2, validated 0, deleted 1."},
      {"another node deletes it and the pack removes it", {Message("Mine", Unv), Message("Theirs", Unv)}, {}, "Mine",
       {{"flags", "HDR", "0", "5"}, {"pack", "HDR", "DAT"}}, "VC", {"Theirs"},
       "Message 1 changed on the board meanwhile: nothing written", -1, 0, "Offered 2, validated 0, deleted 0."},
      {"removed in place", {Message("Gone", Del), Message("Mine", Unv), Message("Theirs", Unv)}, {}, "Mine",
       {{"remove", "HDR", "0"}}, "DC", {"Theirs"},
       "Message 2 changed on the board meanwhile: decision applied to message 1", 0, Unv | Del,
       "Offered 2, validated 0, deleted 1."},
      {"removed by a rename", {Message("Mine", Unv), Message("Theirs", Unv)}, {}, "Mine",
       {{"remove", "HDR", "0", "rename"}}, "VC", {"Theirs"},
       "Message 1 changed on the board meanwhile: nothing written", -1, 0, "Offered 2, validated 0, deleted 0."},
      {"a copy renamed over it is the same message", {Message("Mine", Unv)}, {}, "Mine", {{"copy", "HDR"}}, "VC", {},
       "", 0, 0, "Offered 1, validated 1, deleted 0."},
      // The board deleted it (and took its mark of waiting away): the
      // operator's decision is not written over that, nor counted.
      {"trimmed to the base's maximum", {Message("Mine", Unv)}, {}, "Mine", {{"trim", "HDR", "0"}}, "DC", {}, "", -1,
       0, "Offered 1, validated 0, deleted 0."},
      // A new text: another message as far as a decision goes, offered anew.
      {"an edit makes it another message", {Message("Mine", Unv)}, {}, "Mine",
       {{"edit", "HDR", "DAT", "0", "A longer text than the one before"}}, "VC", {"Mine"},
       "Message 1 changed on the board meanwhile: nothing written", -1, 0, "Offered 2, validated 0, deleted 0."},
      // The published copy before it is not the one the sysop saw.
      {"a message posted twice", {Message("Twice", 0), Message("Gone", Del), Message("Twice", Unv)}, {}, "Twice",
       {{"pack", "HDR", "DAT"}}, "DC", {}, "", 1, Unv | Del, "Offered 1, validated 0, deleted 1."},
      // Its other copy, moved in front of it, still waits: offered too.
      {"a message posted twice, both copies waiting",
       {Message("Gone", Del), Message("Twice", Unv), Message("Twice", Unv)}, {}, "Twice", {{"pack", "HDR", "DAT"}},
       "VC", {"Twice"}, "", 1, 0, "Offered 2, validated 1, deleted 0."},
      // The copy nearest below its old place is the one the pack moved:
      // the decision goes there, not to the first copy.
      {"a message posted twice, the copy on screen moved by the pack",
       {Message("Twice", Unv), Message("Gone", Del), Message("Twice", Unv), Message("After", Unv)}, {"Twice"},
       "Twice", {{"pack", "HDR", "DAT"}}, "VC", {"Twice", "After"},
       "Message 3 changed on the board meanwhile: decision applied to message 2", 1, 0,
       "Offered 4, validated 1, deleted 0."},
      // Those moved in front of it are offered; those offered are not again.
      {"the base written again in reverse order",
       {Message("A", Unv), Message("B", Unv), Message("C", Unv), Message("D", Unv)}, {"A"}, "B",
       {{"reverse", "HDR"}}, "VC", {"D", "C"},
       "Message 2 changed on the board meanwhile: decision applied to message 3", 2, 0,
       "Offered 4, validated 1, deleted 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", c.Headers)};
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, layout, c.Before.empty() ? c.Offered : c.Before[0]));
    for (size_t i = 1; i <= c.Before.size(); ++i) {
      PtySend(*run.Quor, "C");
      ASSERT_TRUE(WaitForOffer(*run.Quor, i < c.Before.size() ? c.Before[i] : c.Offered));
    }
    for (const auto& change : c.Changes) ASSERT_EQ(RunTool("BoardPeer", PeerArgs(change, run.Paths)), 0);
    const auto changed = ReadFileBytes(run.Paths.HeaderFiles[0]);
    const auto texts = ReadFileBytes(run.Paths.TextFiles[0]);
    PtySend(*run.Quor, c.Keys);
    for (size_t i = 0; i < c.Next.size(); ++i) {
      ASSERT_TRUE(WaitForOffer(*run.Quor, c.Next[i]));
      if (i == 0) {
        EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 8)), c.Note);
        if (*c.Note != 0) {
          EXPECT_EQ(PtyCell(*run.Quor, 1, 8).Fg, 9);  // light red
        }
      }
      PtySend(*run.Quor, "C");
    }
    EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
    EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), c.Tally);
    EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithStatus(changed, c.DecidedAt, c.Status));
    EXPECT_EQ(ReadFileBytes(run.Paths.TextFiles[0]), texts);
  }
}

// MBASES.DAT written again while a base is reviewed: the scan goes on with
// the first base in the list's order whose file stem it has not scanned.
TEST(UpkeepE2ETest, BaseListWrittenAgainDuringTheReview) {
  struct Case {
    const char* Name;
    std::vector<std::string> Change;  // the peer's "bases" command after the list
    std::vector<std::string> Next;    // offered after "In One", in this order
  };
  const Case cases[] = {
      {"the current base's record removed", {"remove", "0"}, {"In Two", "In Three"}},
      {"a later base removed", {"remove", "2"}, {"In Two"}},
      {"a base inserted before the current one", {"insert", "0", "New", "NEW"}, {"In New", "In Two", "In Three"}},
      {"a base listed again, its stem in other letters", {"insert", "2", "Again", "one"}, {"In Two", "In Three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Message("In One", Unv)}), Base("Two", "TWO", {Message("In Two", Unv)}),
                    Base("Three", "THREE", {Message("In Three", Unv)})};
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, layout, "In One"));
    const auto waiting = MakeHeader(Message("In New", Unv));
    ASSERT_TRUE(WriteFileBytes(run.Paths.MsgDir + "NEW.HDR", waiting.data(), waiting.size()));
    std::vector<std::string> args = {"bases", run.Paths.BaseListFile};
    args.insert(args.end(), c.Change.begin(), c.Change.end());
    ASSERT_EQ(RunTool("BoardPeer", args), 0);
    for (const std::string& subject : c.Next) {
      PtySend(*run.Quor, "C");
      ASSERT_TRUE(WaitForOffer(*run.Quor, subject));
    }
    PtySend(*run.Quor, "C");
    EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
    EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)),
              "Offered " + std::to_string(c.Next.size() + 1) + ", validated 0, deleted 0.");
  }
}

// Three messages, the first already deleted: the pack drops it and gives
// the other two new text positions.
BoardSpec BaseToPack() {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Message("Gone", Del), Message("Mine", Unv), Message("Theirs", Unv)})};
  return layout;
}

// The text shown is the text of the message on screen, found where the pack
// put it; a message the pack removed has no text to show.
TEST(UpkeepE2ETest, TextShownAfterThePackIsTheMessagesOwn) {
  struct Case {
    const char* Name;
    std::vector<std::vector<std::string>> Changes;
    const char* Row7;  // the pager's first line; null: no pager
    const char* Note;  // row 8 after S
    const char* Tally;
  };
  const Case cases[] = {
      {"moved by the pack", {{"pack", "HDR", "DAT"}}, "Text of Mine", "", "Offered 2, validated 0, deleted 0."},
      {"removed by the pack", {{"flags", "HDR", "1", "5"}, {"pack", "HDR", "DAT"}}, nullptr,
       "Message 2 changed on the board meanwhile: its text is gone", "Offered 2, validated 0, deleted 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, BaseToPack(), "Mine"));
    for (const auto& change : c.Changes) ASSERT_EQ(RunTool("BoardPeer", PeerArgs(change, run.Paths)), 0);
    PtySend(*run.Quor, "S");
    if (c.Row7 != nullptr) {
      ASSERT_TRUE(PtyWaitForText(*run.Quor, "Return to menu"));
      EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 7)), c.Row7);
      PtySend(*run.Quor, "\x1b");
    } else {
      ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor, RowHolds(8, c.Note)));
      EXPECT_EQ(PtyCell(*run.Quor, 1, 8).Fg, 9);  // light red
      EXPECT_FALSE(PtyShows(*run.Quor, "Return to menu"));
    }
    ASSERT_TRUE(WaitForOffer(*run.Quor, "Mine"));
    PtySend(*run.Quor, "C");
    ASSERT_TRUE(WaitForOffer(*run.Quor, "Theirs"));
    PtySend(*run.Quor, "C");
    EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
    EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), c.Tally);
  }
}

// The decision falls in the pack's moment without a header file: the write
// waits for the new file, says so, and lands there.
TEST(UpkeepE2ETest, WriteInThePacksMomentWithoutAHeaderFileWaitsAndLands) {
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, BaseToPack(), "Mine"));
  Peer pack;
  ASSERT_TRUE(pack.Start(PeerArgs({"pack", "HDR", "DAT", "hold"}, run.Paths)));
  ASSERT_EQ(pack.Line(), "between");
  PtySend(*run.Quor, "VC");
  ASSERT_TRUE(PtyWaitForText(*run.Quor, "Message 2's base is being rewritten by another program: waiting"));
  EXPECT_EQ(PtyCell(*run.Quor, 1, 8).Fg, 11);  // yellow
  pack.LetGo();
  EXPECT_EQ(pack.Line(), "packed");
  EXPECT_EQ(pack.Wait(), 0);
  const auto packed = ReadFileBytes(run.Paths.HeaderFiles[0]);
  ASSERT_EQ(packed.size(), 2 * HeaderBytes);
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Theirs"));
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 8)),
            "Message 2 changed on the board meanwhile: decision applied to message 1");
  PtySend(*run.Quor, "C");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), "Offered 2, validated 1, deleted 0.");
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithStatus(packed, 0, 0));
}

// Another program holds the whole header file locked and renames a new copy
// over it before it lets go: the decision goes into the file at the path,
// and nothing into the old one, which the board keeps under another name.
TEST(UpkeepE2ETest, CopyRenamedInWhileTheWriteWaitsGetsTheDecision) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Message("Mine", Unv)})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Mine"));
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, PeerArgs({"lockcopy", "HDR"}, run.Paths)));
  PtySend(*run.Quor, "VC");
  ASSERT_TRUE(PtyWaitForText(*run.Quor, "Message 1 is locked by another program: waiting"));
  peer.LetGo();
  EXPECT_EQ(peer.Line(), "renamed");
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), "Offered 1, validated 1, deleted 0.");
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithStatus(run.Before, 0, 0));
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0] + ".OLD"), run.Before);
}

}  // namespace
}  // namespace quor::test
