// The scan of every base listed in MBASES.DAT: in each base, find the next
// waiting message, offer it, and hand the decision to the write-back.
#include "review/BaseScan.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "hostdata/HeaderBlocks.h"
#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "review/NoteRow.h"
#include "review/ReviewMenu.h"
#include "review/ReviewState.h"
#include "review/WriteBack.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"
#include "view/ColourWriter.h"
#include "view/HeaderPanel.h"

namespace quor {

namespace {

constexpr uint8_t SearchingAttr = 139;
// The bits the review menu may toggle; every other bit is the board's.
constexpr uint8_t OperatorBits = StatusDel | StatusUnv;

uint32_t RecordOffset(int64_t index) {
  return static_cast<uint32_t>(index * static_cast<int64_t>(HeaderSize));
}

void DrawProgressLine() {
  WriteColoured(12, 4, 15, BaseName(Review.CurrentBase));
  WriteAt(2, 6, Review.UiPalette.FrameLightColour, "[         ]");
  WriteAt(3, 6, SearchingAttr, "SEARCHING");
}

// One base as the scan walks it.
struct BaseWalk {
  std::string Path;
  DosFile HeaderFile;
  // Messages offered, or passed over while another program held them, that
  // still wait on disk, counted by identity: once the base has been walked
  // again from its first record, that many waiting copies of each are
  // passed over, so that none is offered again and a message posted twice
  // still has its other copy offered.
  std::unordered_map<std::string, uint32_t> StillWaiting;
  // What the walk again in progress has yet to pass over.
  std::unordered_map<std::string, uint32_t> PassOver;
  bool WalkedAgain = false;
  bool ProgressShown = false;
  bool SaveChecked = false;
};

// Drawn again only where an offer may have drawn over it.
void ShowProgress(BaseWalk& walk) {
  if (!walk.ProgressShown) DrawProgressLine();
  walk.ProgressShown = true;
}

enum class Found : uint8_t { Offer, End, Broken };

struct NextOffer {
  Found Kind;
  int64_t Index;
};

// Another process may be rewriting the record: wait for its lock to go. The
// caller reads the record again, as after any wait.
enum class Settled : uint8_t { Ready, SkippedLocked, Stopped, Broken };

Settled AwaitRecordSettled(const DosFile& headerFile, int64_t index) {
  if (!RegionLockedByOther(headerFile, RecordOffset(index), HeaderSize)) return Settled::Ready;
  Settled outcome = Settled::Ready;
  for (bool first = true; outcome == Settled::Ready && RegionLockedByOther(headerFile, RecordOffset(index), HeaderSize);
       first = false) {
    const WaitTurn turn = WaitForOtherProgram(WaitCause::RecordLocked, index, first);
    if (turn == WaitTurn::Broken) return Settled::Broken;
    // Esc set StopFlag; else the wait's time is up.
    if (turn == WaitTurn::Over) outcome = Review.StopFlag ? Settled::Stopped : Settled::SkippedLocked;
  }
  ShowStandingNote();
  return outcome;
}

// A record passed over while another program held it counts as handled: it
// was waited for once.
void NoteSkipped(BaseWalk& walk, int64_t index) {
  ++Review.Tally.SkippedLocked;
  MessageHeader skipped{};
  if (ReadHeaderAt(walk.HeaderFile, index, skipped).Result == IoOk) ++walk.StillWaiting[MessageKey(skipped)];
}

// A waiting record the walk again passes over: a copy of a message handled
// already.
bool HandledAlready(BaseWalk& walk, const MessageHeader& header) {
  if (!walk.WalkedAgain) return false;
  const auto copies = walk.PassOver.find(MessageKey(header));
  if (copies == walk.PassOver.end() || copies->second == 0) return false;
  --copies->second;
  return true;
}

// Walks the header file to the next record that waits, is no other
// program's now, and has not been offered in this run, and reads it into
// CurrentHeader as it is on disk.
NextOffer FindNextOffer(BaseWalk& walk) {
  HeaderBlocks& blocks = Review.ReadAhead;
  while (IsOpen(walk.HeaderFile)) {
    if (TakeTypedKeys().Broken) return {Found::Broken, 0};
    const HeaderStep step = NextHeaders(blocks, walk.HeaderFile, !Review.StopFlag);
    if (step.End) break;
    // Drawn only for a frame that goes out: most bases are passed in less
    // time than one.
    if (ConsoleFrameDue()) {
      ShowProgress(walk);
      ConsolePresent(ScreenView());
    }
    if (step.Status.Result != IoOk) {
      CheckIo(step.Status, walk.Path);
      break;
    }
    if (!step.Offer) continue;
    const int64_t index = step.Index;
    // A record whose bytes lie past what a lock can name is never offered:
    // it could not be written under its own lock.
    if (!HeaderLockable(index)) continue;
    // A wait for another program shows this base's name.
    ShowProgress(walk);
    const Settled settled = AwaitRecordSettled(walk.HeaderFile, index);
    if (settled == Settled::Broken || BreakTaken()) return {Found::Broken, 0};
    if (settled == Settled::SkippedLocked) NoteSkipped(walk, index);
    if (settled != Settled::Ready) continue;
    // The block may be old by now: offered only if the record as it is on
    // disk still waits.
    const IoStatus reread = ReadHeaderAt(walk.HeaderFile, index, Review.CurrentHeader);
    if (reread.Result == IoShortRead) continue;
    if (reread.Result != IoOk) {
      CheckIo(reread, walk.Path);
      break;
    }
    if ((StatusFlags(Review.CurrentHeader) & StatusUnv) == 0) continue;
    if (HandledAlready(walk, Review.CurrentHeader)) continue;
    // Keys typed before the header was on screen were meant for another.
    if (TakeTypedKeys().Broken) return {Found::Broken, 0};
    if (Review.StopFlag) continue;
    return {Found::Offer, index};
  }
  return {Found::End, 0};
}

bool Written(const WriteBackResult& outcome) {
  return outcome.Outcome == Landed::Here || outcome.Outcome == Landed::Moved || outcome.Written;
}

// What the operator is told and counted for a decision written back.
void TakeOutcome(const WriteBackResult& outcome, const Decision& decision, const std::string& path, int64_t index) {
  const std::string changed = "Message " + std::to_string(index + 1) + " changed on the board meanwhile: ";
  switch (outcome.Outcome) {
    case Landed::Failed:
      CheckIo(outcome.Io, path, outcome.Unconfirmed ? FileStep::Unconfirmed : FileStep::Update);
      break;
    case Landed::Gone:
      Review.DecisionNote = changed + "nothing written";
      ShowStandingNote();
      break;
    case Landed::Moved:
      Review.DecisionNote = changed + "decision applied to message " + std::to_string(outcome.Index + 1);
      ShowStandingNote();
      break;
    case Landed::Here:
    case Landed::Broken: break;
  }
  if (!Written(outcome)) return;
  // Counted from what the operator decided, not from a bit another node
  // changed meanwhile.
  if ((decision.Toggled & StatusUnv) != 0 && (outcome.Status & StatusUnv) == 0) ++Review.Tally.Validated;
  if ((decision.Toggled & StatusDel) != 0 && (outcome.Status & StatusDel) != 0) ++Review.Tally.Deleted;
}

// The scan's handle made the file now at the path again, should the board
// have renamed another over it. True when it did; the walk must then start
// over, as the records may stand anywhere.
bool Reopened(BaseWalk& walk, int64_t index) {
  if (SameFile(IdentityOf(walk.HeaderFile), IdentityAtPath(walk.HeaderFile.HostPath))) return false;
  CloseFile(walk.HeaderFile);
  bool broken = false;
  const IoStatus opened =
      OpenHeaderFile(walk.HeaderFile, walk.Path, HeaderSize, OpenFor::Reading, index, WaitForOtherProgram, broken);
  ShowStandingNote();
  if (!broken) CheckIo(opened, walk.Path);
  return true;
}

// Nothing was written, so nothing was looked at under a lock: is the offered
// record still the message offered?
bool StillThere(const DosFile& headerFile, int64_t index, const MessageHeader& offered) {
  MessageHeader now{};
  return ReadHeaderAt(headerFile, index, now).Result == IoOk && SameMessage(now, offered);
}

// Offers the header at `index`, writes the decision, and sets the walk to
// go on after it, or from the first record when the base's records moved.
// False when the scan of this base must end at once (a break).
bool OfferIt(BaseWalk& walk, int64_t index) {
  const uint8_t flagsAsRead = StatusFlags(Review.CurrentHeader);
  const MessageHeader offered = Review.CurrentHeader;
  ++Review.Tally.Offered;
  // Told before any key, so that no decision is made in vain: a board whose
  // files this user may read but not write.
  if (!walk.SaveChecked) {
    walk.SaveChecked = true;
    std::string hostPath;
    const std::string refusal = SaveRefusal(walk.Path, hostPath);
    if (!refusal.empty()) Review.SaveNote = PathNote(refusal, hostPath);
    ShowStandingNote();
  }
  ShowHeaderFields(Review.UiPalette, Review.CurrentHeader, Review.CurrentBase, static_cast<int32_t>(index + 1),
                   static_cast<int32_t>(FileSizeRecords(walk.HeaderFile)));
  ReviewMenu(Review.CurrentHeader, Review.CurrentBase,
             OfferPlace{index, &walk.HeaderFile, walk.Path, WaitForOtherProgram});
  if (BreakTaken()) return false;
  // The note on the last decision has served its turn.
  if (!Review.DecisionNote.empty()) {
    Review.DecisionNote.clear();
    ShowStandingNote();
  }
  const uint8_t flagsLeft = StatusFlags(Review.CurrentHeader);
  const Decision decision{offered, static_cast<uint8_t>((flagsAsRead ^ flagsLeft) & OperatorBits), flagsLeft};

  bool relaid = false;
  bool waitsStill = true;
  // Nothing toggled, nothing to write: no open, no lock.
  if (decision.Toggled != 0) {
    const WriteBackResult outcome = WriteBack(walk.Path, index, decision, WaitForOtherProgram);
    if (outcome.Outcome == Landed::Broken || BreakTaken()) return false;
    TakeOutcome(outcome, decision, walk.Path, index);
    relaid = outcome.Relaid;
    waitsStill = outcome.Outcome != Landed::Gone && !(Written(outcome) && (outcome.Status & StatusUnv) == 0);
  }
  if (waitsStill) ++walk.StillWaiting[MessageKey(offered)];
  walk.ProgressShown = false;
  // After a stop the rest is read only to its end: nothing more is offered.
  if (Review.StopFlag) {
    StartHeaderBlocks(Review.ReadAhead, index + 1);
    return true;
  }
  relaid = Reopened(walk, index) || relaid;
  if (BreakTaken()) return false;
  if (!relaid && decision.Toggled == 0) relaid = !StillThere(walk.HeaderFile, index, offered);
  // Every waiting message is offered once: where the board moved or removed
  // records meanwhile, the base is walked again from its first record,
  // passing over what was offered already. Nothing read before the menu is
  // used after it.
  walk.WalkedAgain = walk.WalkedAgain || relaid;
  if (relaid) walk.PassOver = walk.StillWaiting;
  StartHeaderBlocks(Review.ReadAhead, relaid ? 0 : index + 1);
  return true;
}

}  // namespace

void ScanAllBases() {
  Review.StopFlag = false;
  const std::string path = BaseListPath(Review.HostConfig);
  BaseListWalk list;
  CheckIo(StartBaseList(list, Review.HostConfig), path);
  while (!Review.StopFlag) {
    bool found = false;
    CheckIo(NextBase(list, Review.HostConfig, Review.CurrentBase, found), path);
    if (Review.StopFlag) break;
    if (!found) {
      Review.StopFlag = true;
      Review.Tally.AllScanned = true;
      break;
    }
    ScanBase();
    if (BreakTaken()) break;
  }
  if (IsOpen(list.File)) CloseFile(list.File);
}

void ScanBase() {
  ForgetKeptPaths();
  if (!Review.SaveNote.empty()) {
    Review.SaveNote.clear();
    ShowStandingNote();
  }
  BaseWalk walk;
  // A stem that would lead out of MsgDir names no file of the board's: such
  // a base has no messages, as has one whose header file was never made.
  walk.Path = BaseFilePath(Review.HostConfig, Review.CurrentBase, ".HDR");
  if (!walk.Path.empty()) {
    const IoStatus opened = OpenFile(walk.HeaderFile, walk.Path, HeaderSize, OpenFor::Reading);
    if (opened.Result != IoFileNotFound) CheckIo(opened, walk.Path);
  }
  PutHeaderFrame(Review.UiPalette, Review.HeaderFrame);

  if (!Review.StopFlag) {
    StartHeaderBlocks(Review.ReadAhead, 0);
    for (;;) {
      const NextOffer next = FindNextOffer(walk);
      if (next.Kind != Found::Offer || !OfferIt(walk, next.Index)) break;
    }
  }
  if (IsOpen(walk.HeaderFile)) CloseFile(walk.HeaderFile);
}

}  // namespace quor
