// The real program in a pseudo-terminal against boards from the board
// writer, with a second process working on the same files while the review
// menu waits; the board's files are compared byte for byte before and after.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/ReviewFixturesLinux.h"

extern char** environ;

namespace quor::test {
namespace {

constexpr int ExitWaitMs = 60000;

std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// One base with one unvalidated header, "Subject-One".
BoardSpec OneWaitingHeader() {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};
  return layout;
}

int RunPeer(const std::vector<std::string>& args) {
  return RunTool("BoardPeer", args);
}

TEST(ReviewE2ETest, BaseWithoutHeaderFileIsPassedAndTheNextScanned) {
  BoardSpec layout;
  layout.Bases = {Base("|11First", "FIRST", {Header("Subject-One", 4)}), Base("Second", "SECOND", {}),
                Base("|14Third", "THIRD", {Header("Subject-Three", 4)})};
  layout.Bases[1].WriteHeaderFile = false;
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Subject-One"));
  const auto& first = run.Before;
  auto third = ReadFileBytes(run.Paths.HeaderFiles[2]);
  PtySend(*run.Quor, "VC");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-Three"));
  EXPECT_EQ(PtyRowText(*run.Quor, 4, 12, 16), "Third");
  PtySend(*run.Quor, "VC");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithByte(first, StatusAt, 0));
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[2]), WithByte(third, StatusAt, 0));
}

// The menu's decisions as they land on disk: record 1 already validated,
// records 2 and 3 waiting (3 also SENT).
TEST(ReviewE2ETest, MenuDecisionsChangeOnlyTheirBits) {
  struct Case {
    const char* Name;
    const char* First;   // keys at the offer of record 2
    const char* Second;  // keys at the offer of record 3; null: not offered
    uint8_t Status2, Status3;
  };
  const Case cases[] = {
      {"V then C", "VC", "C", 0, 6},
      {"V V C", "VVC", "C", 4, 6},
      {"D", "DC", "C", 5, 6},
      {"Q after V", "VQ", nullptr, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("Subject-Seen", 0), Header("Subject-Two", 4), Header("Subject-Three", 6)})};
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, layout, "Subject-Two"));
          PtySend(*run.Quor, c.First);
    if (c.Second != nullptr) {
      ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-Three"));
      PtySend(*run.Quor, c.Second);
    }
    EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
    auto expected = WithByte(WithByte(run.Before, 326 + StatusAt, c.Status2), 652 + StatusAt, c.Status3);
    EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), expected);
  }
}

TEST(ReviewE2ETest, HeaderValidatedInOneRunIsNotOfferedByTheNext) {
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, OneWaitingHeader(), "Subject-One"));
  PtySend(*run.Quor, "VC");
  ASSERT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  auto validated = ReadFileBytes(run.Paths.HeaderFiles[0]);
  EXPECT_EQ(validated, WithByte(run.Before, StatusAt, 0));
  // No key is sent: an offer would wait for one.
  auto p = StartQuor(run.Paths);
  EXPECT_EQ(PtyWaitExit(*p, ExitWaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), validated);
}

TEST(ReviewE2ETest, PartialRecordIsNotAHeader) {
  BoardSpec layout;
  layout.Bases = {Base("Three", "THREE", {Header("a", 0), Header("b", 0), Header("Subject-Last", 4)})};
  layout.Bases[0].HeaderTrailingBytes = 100;
  ReviewRun run;
  WriteReviewBoard(run, layout);
  ASSERT_EQ(run.Before.size(), 3 * 326 + 100u);

  auto p = StartQuor(run.Paths);
  ASSERT_TRUE(WaitForOffer(*p, "Subject-Last"));
  EXPECT_EQ(PtyRowText(*p, 4, 55, 61), "Msg [3∙");
  EXPECT_EQ(PtyRowText(*p, 4, 67, 72), "of [3∙");
  PtySend(*p, "VC");
  EXPECT_EQ(PtyWaitExit(*p, ExitWaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithByte(run.Before, 652 + StatusAt, 0));
}

// 64-bit FNV-1a of a file, read in blocks: the long base's file is ~98 MB.
uint64_t FileDigest(const std::string& path) {
  uint64_t hash = 1469598103934665603ull;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::vector<unsigned char> block(1 << 20);
  size_t n = 0;
  while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ block[i]) * 1099511628211ull;
  }
  std::fclose(f);
  return hash;
}

TEST(ReviewE2ETest, EscWhileALongBaseIsReadEndsTheScan) {
  // Long enough that reading it lasts well past a frame interval on any
  // machine (4.2 GB of holes), the last record still one a lock can name.
  constexpr long Headers = 13000000;
  BoardSpec layout;
  layout.Bases = {Base("Long", "LONG", {Header("Subject-First", 4)}),
                Base("Later", "LATER", {Header("Subject-Later", 4)})};
  ReviewRun run;
  WriteReviewBoard(run, layout);
  // Records 2 to 12,999,999 are all zero bytes (a sparse file: no UNV there);
  // the last one waits for validation, like the later base's.
  auto last = MakeHeader(Header("Subject-Final", 4));
  int fd = open(run.Paths.HeaderFiles[0].c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, last.data(), last.size(), (Headers - 1) * 326), static_cast<ssize_t>(last.size()));
  close(fd);
  const uint64_t longBefore = FileDigest(run.Paths.HeaderFiles[0]);
  auto later = ReadFileBytes(run.Paths.HeaderFiles[1]);

  auto p = StartQuor(run.Paths);
  ASSERT_TRUE(WaitForOffer(*p, "Subject-First"));
  EXPECT_NE(PtyRowText(*p, 4).find("of [13000000]"), std::string::npos) << PtyRowText(*p, 4);
  // Esc comes while the rest of the base is being read: neither the final
  // header nor the later base is offered, so the program ends by itself.
  PtySend(*p, "C\x1b");
  // The progress line while the rest is read: brackets in the frame's light
  // colour, the word blinking light cyan.
  ASSERT_TRUE(PtyWaitForText(*p, "[SEARCHING]", 20000));
  EXPECT_EQ(PtyRowText(*p, 4, 12, 15), "Long");
  EXPECT_EQ(PtyCell(*p, 2, 6).Fg, 12);
  EXPECT_EQ(PtyCell(*p, 3, 6).Fg, 14);
  EXPECT_TRUE(PtyCell(*p, 3, 6).Blink);
  EXPECT_EQ(PtyWaitExit(*p, ExitWaitMs), 0);
  EXPECT_EQ(FileDigest(run.Paths.HeaderFiles[0]), longBefore);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[1]), later);
}

TEST(ReviewE2ETest, HeaderAppendedWhileTheMenuWaitsIsOfferedInTheSameRun) {
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, OneWaitingHeader(), "Subject-One"));
  ASSERT_EQ(RunPeer({"append", run.Paths.HeaderFiles[0], "4", "Subject-Appended"}), 0);
  auto appended = ReadFileBytes(run.Paths.HeaderFiles[0]);
  ASSERT_EQ(appended.size(), 2 * 326u);
  ASSERT_TRUE(std::equal(run.Before.begin(), run.Before.end(), appended.begin()));
  PtySend(*run.Quor, "C");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-Appended"));
  EXPECT_EQ(PtyRowText(*run.Quor, 4, 55, 61), "Msg [2∙");
  EXPECT_EQ(PtyRowText(*run.Quor, 4, 67, 72), "of [2∙");
  PtySend(*run.Quor, "VC");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithByte(appended, 326 + StatusAt, 0));
}

// The scan reads ahead of where it stands. It is held at the first record,
// which a node keeps locked and validates before letting go; meanwhile the
// block holding the rest has been read, and another node changes the file.
TEST(ReviewE2ETest, ChangesMadeAfterTheBlockWasReadCountAtTheOffer) {
  struct Case {
    const char* Name;
    uint8_t Next;                     // status of the second record as written
    std::vector<std::string> Change;  // the other node's command after the file
    const char* Offered;              // the one header offered, or null
  };
  const Case cases[] = {
      {"the next header validated by another node", 4, {"flags", "1", "0"}, nullptr},
      {"a header appended", 0, {"append", "4", "Subject-Appended"}, "Subject-Appended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("Subject-Held", 4), Header("Subject-Next", c.Next)}),
                    Base("Two", "TWO", {})};
    layout.Bases[1].WriteHeaderFile = false;
    ReviewRun run;
    WriteReviewBoard(run, layout);
    const std::string& file = run.Paths.HeaderFiles[0];

    Peer holder;
    ASSERT_TRUE(HoldLock(holder, {"lock", file, "0", "-1", "ofd", "0"}));
    auto p = StartQuor(run.Paths);
    // The progress line while the scan waits: brackets in the frame's light
    // colour, the word blinking light cyan.
    ASSERT_TRUE(PtyWaitForText(*p, "[SEARCHING]", 20000));
    EXPECT_EQ(PtyRowText(*p, 4, 12, 14), "One");
    EXPECT_EQ(PtyCell(*p, 2, 6).Fg, 12);
    EXPECT_EQ(PtyCell(*p, 3, 6).Fg, 14);
    EXPECT_TRUE(PtyCell(*p, 3, 6).Blink);
    ASSERT_EQ(RunPeer({c.Change[0], file, c.Change[1], c.Change[2]}), 0);
    holder.LetGo();
    EXPECT_EQ(holder.Line(), "held 4");
    EXPECT_EQ(holder.Wait(), 0);
    auto changed = ReadFileBytes(file);
    if (c.Offered != nullptr) {
      ASSERT_TRUE(WaitForOffer(*p, c.Offered));
      EXPECT_EQ(PtyRowText(*p, 4, 55, 61), "Msg [3∙");
      PtySend(*p, "VC");
      changed = WithByte(changed, 652 + StatusAt, 0);
    }
    // Nothing else offered: an offer would wait for keys that never come.
    EXPECT_EQ(PtyWaitExit(*p, ExitWaitMs), 0);
    EXPECT_EQ(ReadFileBytes(file), changed);
    EXPECT_EQ(changed[StatusAt], 0);
  }
}

// A lower-case board where another node makes a later base's header file
// while the menu waits: the file is found although the message directory
// was listed before it existed.
TEST(ReviewE2ETest, HeaderFileMadeDuringTheRunIsFoundOnALowerCaseBoard) {
  BoardSpec layout;
  layout.LowerCaseNames = true;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)}), Base("Two", "TWO", {})};
  layout.Bases[1].WriteHeaderFile = false;
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Subject-One"));
  const auto& one = run.Before;
  const auto made = MakeHeader(Header("Subject-Two", 4));
  ASSERT_TRUE(WriteFileBytes(run.Paths.MsgDir + "two.hdr", made.data(), made.size()));
  PtySend(*run.Quor, "VC");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-Two"));
  PtySend(*run.Quor, "VC");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithByte(one, StatusAt, 0));
  EXPECT_EQ(ReadFileBytes(run.Paths.MsgDir + "two.hdr"),
            WithByte(std::vector<uint8_t>(made.begin(), made.end()), StatusAt, 0));
}

// What another node changes in the offered record while the menu waits
// stays; only the bits the operator toggled take the values left.
TEST(ReviewE2ETest, ChangeByAnotherNodeWhileTheMenuWaitsIsKept) {
  struct Case {
    const char* Name;
    std::vector<std::string> Change;  // the peer's command after the file
    const char* Keys;
    uint8_t Status;  // byte 257 afterwards
    const char* Tally;  // what the closing screen counts: the operator's decisions only
  };
  const Case cases[] = {
      {"a reply counted", {"replies", "0", "7"}, "VC", 0, "Offered 1, validated 1, deleted 0."},
      {"another bit set", {"flags", "0", "6"}, "VC", 2, "Offered 1, validated 1, deleted 0."},
      // No longer waiting as it did when offered: another decision than the
      // one the operator made stands, and nothing is written over it.
      {"validated elsewhere, deleted here", {"flags", "0", "0"}, "DC", 0, "Offered 1, validated 0, deleted 0."},
      {"validated elsewhere, left here", {"flags", "0", "0"}, "C", 0, "Offered 1, validated 0, deleted 0."},
      {"validated elsewhere, toggled twice here", {"flags", "0", "0"}, "VVC", 0,
       "Offered 1, validated 0, deleted 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, OneWaitingHeader(), "Subject-One"));
    std::vector<std::string> args = {c.Change[0], run.Paths.HeaderFiles[0], c.Change[1], c.Change[2]};
    ASSERT_EQ(RunPeer(args), 0);
    auto changed = ReadFileBytes(run.Paths.HeaderFiles[0]);
    PtySend(*run.Quor, c.Keys);
    EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
    EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithByte(changed, StatusAt, c.Status));
    EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), c.Tally);
  }
}

TEST(ReviewE2ETest, WriteWaitsForAnotherProcessToLetGoOfTheRecord) {
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, OneWaitingHeader(), "Subject-One"));
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", run.Paths.HeaderFiles[0], "0", "1000"}));
  PtySend(*run.Quor, "VC");
  // The byte as it was on disk when the lock went: still unvalidated.
  EXPECT_EQ(peer.Line(), "held 4");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithByte(run.Before, StatusAt, 0));
}

void ExpectStopLines(PtyProcess& p, const std::string& verb, const std::string& path, int error) {
  EXPECT_EQ(Trimmed(PtyRowText(p, 5)), "Review stopped: unable to " + verb + " " + path);
  EXPECT_EQ(Trimmed(PtyRowText(p, 6)), "Error number: " + std::to_string(error));
  EXPECT_EQ(PtyCell(p, 1, 5).Fg, 9);   // light red
  EXPECT_EQ(PtyCell(p, 1, 6).Fg, 14);  // light cyan
}

TEST(ReviewE2ETest, LockHeldPastTheRetryTimeStopsTheReviewWithNothingWritten) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4), Header("Subject-Two", 4)})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Subject-One"));
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", run.Paths.HeaderFiles[0], "0", "-1"}));
  PtySend(*run.Quor, "VC");
  // About ten seconds of retries, then the closing screen.
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 33);
  ExpectStopLines(*run.Quor, "update", run.Paths.StoredMsgDir + "ONE.HDR", 33);
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 7)), "locked by another program: " + run.Paths.HeaderFiles[0]);
  peer.LetGo();
  EXPECT_EQ(peer.Line(), "held 4");
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// A break while the write waits for the lock ends the run at once, with
// nothing written; well before the retries would have run out.
TEST(ReviewE2ETest, BreakWhileTheWriteWaitsEndsTheRun) {
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, OneWaitingHeader(), "Subject-One"));
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", run.Paths.HeaderFiles[0], "0", "-1"}));
  PtySend(*run.Quor, "VC");
  ASSERT_TRUE(PtyWaitForText(*run.Quor, "Message 1 is locked by another program: waiting"));
  PtySend(*run.Quor, "\x03");
  EXPECT_EQ(PtyWaitExit(*run.Quor, 8000), 255);
  peer.LetGo();
  EXPECT_EQ(peer.Line(), "held 4");
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// The header file read-only for a user without rights (root, whom modes do
// not stop, runs quor as one).
TEST(ReviewE2ETest, HeaderFileThatCannotBeOpenedForWritingStopsTheReview) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4), Header("Subject-Two", 4)})};
  ReviewRun run;
  WriteReviewBoard(run, layout);
  OpenToEveryone(run.Dir.Path);
  ASSERT_EQ(chmod(run.Paths.HeaderFiles[0].c_str(), 0444), 0);

  auto p = PtyStart({ToolPath("WithoutRights"), QuorBinary(), run.Paths.BoardDir});
  ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
  // Told before the decision is made.
  EXPECT_EQ(Trimmed(PtyRowText(*p, 8)),
            RowWithPath("Decisions can't be saved: access denied: ", run.Paths.HeaderFiles[0]));
  EXPECT_EQ(PtyCell(*p, 1, 8).Fg, 11);  // yellow
  PtySend(*p, "VC");
  EXPECT_EQ(PtyWaitExit(*p, ExitWaitMs), 5);
  ExpectStopLines(*p, "update", run.Paths.StoredMsgDir + "ONE.HDR", 5);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// The demo board as `make demo` makes and runs it, by relative paths: stored
// DOS paths whose drive is inferred from the board directory, colour codes
// in the base names.
TEST(ReviewE2ETest, DemoBoardIsReviewed) {
  TempDir dir;
  ASSERT_EQ(RunTool("MakeDemoBoard", {dir.Path + "/demo"}), 0);

  PtyOptions options;
  options.Cwd = dir.Path;
  auto p = PtyStart({QuorBinary(), "demo/RG"}, options);
  ASSERT_TRUE(WaitForOffer(*p, "First post!"));
  EXPECT_EQ(PtyRowText(*p, 4, 12, 23), "General Chat");
  EXPECT_EQ(PtyCell(*p, 12, 4).Fg, 14);  // |11: light cyan
  EXPECT_EQ(PtyCell(*p, 20, 4).Fg, 15);  // |15: white
  PtySend(*p, "C");
  ASSERT_TRUE(WaitForOffer(*p, "Door games?"));
  PtySend(*p, "Q");
  EXPECT_EQ(PtyWaitExit(*p, ExitWaitMs), 0);
}

// "Continue" with nothing toggled takes no lock: another node's lock on the
// record costs no wait and ends nothing.
TEST(ReviewE2ETest, ContinueWithNothingToggledIgnoresALockHeldMeanwhile) {
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, OneWaitingHeader(), "Subject-One"));
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", run.Paths.HeaderFiles[0], "0", "-1"}));
  PtySend(*run.Quor, "VVC");
  // Well inside the ten seconds a wait for the lock would take.
  EXPECT_EQ(PtyWaitExit(*run.Quor, 5000), 0);
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), "Offered 1, validated 0, deleted 0.");
  peer.LetGo();
  EXPECT_EQ(peer.Line(), "held 4");
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// Keys typed in one burst act only on the header on screen: the rest are
// dropped when the next header is offered, never applied to it unseen.
TEST(ReviewE2ETest, KeysTypedAheadDoNotReachAHeaderNotYetShown) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4), Header("Subject-Seen", 0),
                                      Header("Subject-Two", 4), Header("Subject-Three", 4)})};
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Subject-One"));
  PtySend(*run.Quor, "cvcdc");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-Two"));
  PtySend(*run.Quor, "C");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-Three"));
  PtySend(*run.Quor, "C");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// A lock that delays an offer is told on row 8 while it lasts.
TEST(ReviewE2ETest, WaitForALockedRecordIsShown) {
  ReviewRun run;
  WriteReviewBoard(run, OneWaitingHeader());
  // Held for a while: the lock goes by itself, and the offer follows.
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", run.Paths.HeaderFiles[0], "0", "3000"}));

  auto p = StartQuor(run.Paths);
  ASSERT_TRUE(PtyWaitForText(*p, "Message 1 is locked by another program: waiting", 3000));
  EXPECT_EQ(PtyCell(*p, 1, 8).Fg, 11);  // yellow
  EXPECT_EQ(peer.Line(), "held 4");
  ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
  EXPECT_EQ(Trimmed(PtyRowText(*p, 8)), "");
  PtySend(*p, "C");
  EXPECT_EQ(PtyWaitExit(*p, ExitWaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// Esc while an offer waits for another program's lock stops the scan there
// and then, without sitting out the wait: nothing is offered or skipped.
TEST(ReviewE2ETest, EscDuringALockWaitStopsTheScan) {
  ReviewRun run;
  WriteReviewBoard(run, OneWaitingHeader());
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", run.Paths.HeaderFiles[0], "0", "-1"}));

  auto p = StartQuor(run.Paths);
  ASSERT_TRUE(PtyWaitForText(*p, "Message 1 is locked by another program: waiting", 3000));
  PtySend(*p, "\x1b");
  // Well inside the ten seconds the wait would take: the lock is still held.
  EXPECT_EQ(PtyWaitExit(*p, 5000), 0);
  EXPECT_EQ(Trimmed(PtyRowText(*p, 10)), "Offered 0, validated 0, deleted 0.");
  EXPECT_EQ(Trimmed(PtyRowText(*p, 11)), "");
  peer.LetGo();
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), run.Before);
}

// Stopped (SIGTSTP, as Ctrl-Z sends it) and continued from a shell (fg:
// SIGCONT) at the menu and in the pager, the shell's lines written over it
// meanwhile, the program shows every cell and the cursor as before, and
// the keys go on: the pager left, V then C land as they would have.
TEST(ReviewE2ETest, StoppedAndContinuedTheScreenAndKeysAreAsBefore) {
  struct Case {
    const char* Name;
    const char* Before;  // keys sent before the stop
    const char* Shown;   // on the screen when the stop comes
    const char* Leave;   // keys back to the menu afterwards
  };
  const Case cases[] = {
      {"at the menu", "", "Select your choice", ""},
      {"in the pager", "S", "Line 1 of the text", "\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HeaderSpec header = Header("Subject-One", 4);
    header.Lines.clear();
    for (int n = 1; n <= 40; ++n) {
      header.Lines.push_back("|1" + std::to_string(n % 6) + "Line " + std::to_string(n) + " of the text");
    }
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {header})};
    ReviewRun run;
    WriteReviewBoard(run, layout);
    run.Quor = PtyStart({ToolPath("JobShell"), QuorBinary(), run.Paths.BoardDir});
    PtyProcess& p = *run.Quor;
    ASSERT_TRUE(PtyFollowJob(p));
    ASSERT_TRUE(WaitForOffer(p, "Subject-One"));
    if (*c.Before != 0) PtySend(p, c.Before);
    ASSERT_TRUE(PtyWaitForKeyWait(p, [&](PtyProcess& q) { return PtyShows(q, c.Shown); }));
    const std::vector<VtCell> shown = PtyCells(p);
    const int col = PtyCursorCol(p), row = PtyCursorRow(p);
    const bool visible = PtyCursorVisible(p);

    ASSERT_EQ(kill(PtyJobPid(p), SIGTSTP), 0);
    ASSERT_TRUE(PtyWaitStopped(p, true));
    ASSERT_TRUE(PtyWaitForText(p, "Stopped"));
    PtySend(p, "fg\r");
    ASSERT_TRUE(PtyWaitStopped(p, false));
    EXPECT_TRUE(PtyWaitForKeyWait(p, [&](PtyProcess& q) {
      return PtyCells(q) == shown && PtyCursorCol(q) == col && PtyCursorRow(q) == row &&
             PtyCursorVisible(q) == visible;
    }));

    if (*c.Leave != 0) {
      PtySend(p, c.Leave);
      ASSERT_TRUE(WaitForOffer(p, "Subject-One"));
    }
    PtySend(p, "VC");
    EXPECT_EQ(PtyWaitExit(p, ExitWaitMs), 0);
    EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), WithByte(run.Before, StatusAt, 0));
  }
}

}  // namespace
}  // namespace quor::test
