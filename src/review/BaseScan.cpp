// The scan of every base listed in MBASES.DAT, the offer of each unvalidated
// header, and its write-back beside the board's other nodes.
#include "review/BaseScan.h"

#include <errno.h>
#include <time.h>

#include <cstdint>
#include <string>

#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "review/ReviewMenu.h"
#include "review/ReviewState.h"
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

// Blocks for one retry interval. False when a break came meanwhile: the run
// ends, and the caller returns at once.
bool PauseForRetry() {
  ConsolePresentSoon(ScreenView());
  if (KeyPressed() && Console.BreakPending) {
    GetKey();
    return false;
  }
  uint32_t ms = Review.LockRetryMs == 0 ? 1 : Review.LockRetryMs;
  timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
  if (KeyPressed() && Console.BreakPending) {
    GetKey();
    return false;
  }
  return true;
}

bool WaitTimeLeft(uint64_t startMs) {
  return ConsoleClockMs() - startMs < Review.LockWaitMs;
}

void ReadNextBase(const DosFile& list, int64_t index, const std::string& path) {
  const IoStatus status = ReadBaseRecord(list, index, Review.CurrentBase);
  if (status.Result == IoShortRead) {
    Review.StopFlag = true;
    Review.Tally.AllScanned = true;
    return;
  }
  CheckIo(status, path);
}

void DrawProgressLine() {
  WriteColoured(12, 4, 15, BaseName(Review.CurrentBase));
  WriteAt(2, 6, Review.UiPalette.FrameLightColour, "[         ]");
  WriteAt(3, 6, SearchingAttr, "SEARCHING");
}

constexpr uint8_t NoteRow = 8;
constexpr uint8_t WaitingAttr = 14;
constexpr uint8_t ChangedAttr = 12;
constexpr uint8_t BlankAttr = 7;
// A message that moves again between the search and its lock is looked for
// anew, but not for ever.
constexpr int SearchAttempts = 3;

void ShowNote(uint8_t attr, const std::string& text) {
  std::string line = text.substr(0, 80);
  line.resize(80, ' ');
  WriteAt(1, NoteRow, text.empty() ? BlankAttr : attr, line);
  // Told at once: a wait may last seconds.
  ConsolePresent(ScreenView());
}

void ShowDecisionNote() {
  ShowNote(ChangedAttr, Review.DecisionNote);
}

void ShowWaiting(int64_t index) {
  ShowNote(WaitingAttr, "Message " + std::to_string(index + 1) + " is locked by another program: waiting");
}

// Another process may be rewriting the record: wait for its lock to go (the
// caller then reads the record again, as after any wait).
enum class Settled : uint8_t { Ready, SkippedLocked, Stopped, Broken };

// Takes every key typed so far: outside the menu a key does nothing but Esc,
// which stops the scan. False when a break came.
bool TakeTypedKeys() {
  while (KeyPressed()) {
    GetKey();
    if (BreakTaken()) return false;
    if (Toolkit.LastKey == EscKey) Review.StopFlag = true;
  }
  return true;
}

Settled AwaitRecordSettled(DosFile& headerFile, int64_t index) {
  if (!RegionLockedByOther(headerFile, RecordOffset(index), HeaderSize)) return Settled::Ready;
  ShowWaiting(index);
  const uint64_t start = ConsoleClockMs();
  Settled outcome = Settled::Ready;
  while (outcome == Settled::Ready && RegionLockedByOther(headerFile, RecordOffset(index), HeaderSize)) {
    if (!WaitTimeLeft(start)) outcome = Settled::SkippedLocked;
    else if (!PauseForRetry()) outcome = Settled::Broken;
    // Keys typed meanwhile would be dropped when the menu opens; an Esc
    // among them stops the scan now, not after the rest of the wait.
    else if (!TakeTypedKeys()) outcome = Settled::Broken;
    else if (Review.StopFlag) outcome = Settled::Stopped;
  }
  ShowDecisionNote();
  return outcome;
}

// The lock on the record, retried while another process holds it, with the
// wait told on row 8.
IoStatus LockRecord(const DosFile& file, int64_t index) {
  const uint32_t offset = RecordOffset(index);
  const uint64_t start = ConsoleClockMs();
  IoStatus status = LockRegion(file, LockOp, offset, HeaderSize);
  if (status.Result != IoLockViolation) return status;
  ShowWaiting(index);
  while (status.Result == IoLockViolation && WaitTimeLeft(start) && PauseForRetry()) {
    status = LockRegion(file, LockOp, offset, HeaderSize);
  }
  ShowDecisionNote();
  return status;
}

// One decision to write: the offered record as it was read, and the bits the
// operator toggled with the values left for them.
struct Decision {
  MessageHeader Offered;
  uint8_t Toggled;
  uint8_t FlagsLeft;
};

enum class Written : uint8_t { Done, NotThere, Failed, Broken };

struct WriteStep {
  Written Outcome;
  IoStatus Io;     // Failed: the failed step's outcome
  uint8_t Status;  // Done: the status byte written
};

// Under the record's lock: read it again, and only when it is still the
// offered message write the toggled bits over the status byte as it is now,
// made durable before the lock goes.
WriteStep ApplyAt(DosFile& file, int64_t index, const Decision& decision) {
  if (!HeaderLockable(index)) return {Written::NotThere, IoSuccess, 0};
  const uint32_t offset = RecordOffset(index);
  IoStatus status = LockRecord(file, index);
  if (BreakTaken()) return {Written::Broken, IoSuccess, 0};
  if (status.Result != IoOk) return {Written::Failed, status, 0};

  MessageHeader now{};
  size_t got = 0;
  WriteStep step{Written::Done, IoSuccess, 0};
  status = ReadBytesAt(file, offset, now.Bytes.data(), HeaderSize, got);
  if (status.Result != IoOk) {
    step = {Written::Failed, status, 0};
  } else if (got < HeaderSize || !SameMessage(now, decision.Offered)) {
    step = {Written::NotThere, IoSuccess, 0};
  } else {
    step.Status = static_cast<uint8_t>((StatusFlags(now) & ~decision.Toggled) | (decision.FlagsLeft & decision.Toggled));
    status = WriteBytesAt(file, static_cast<int64_t>(offset) + StatusFlagsOffset, &step.Status, 1);
    if (status.Result == IoOk) status = SyncFile(file);
    if (status.Result != IoOk) step = {Written::Failed, status, 0};
  }
  LockRegion(file, UnlockOp, offset, HeaderSize);
  return step;
}

enum class Landed : uint8_t { Here, Moved, Gone, Failed, Broken };

struct WriteBackResult {
  Landed Outcome;
  IoStatus Io;     // Failed: the failed step's outcome
  int64_t Index;   // Here, Moved: where the message stands; Gone: where it stood
  uint8_t Status;  // Here, Moved: the status byte written
};

// Writes the operator's decision onto the message that was offered, wherever
// the board has put it meanwhile; a removed message gets nothing.
WriteBackResult WriteBack(const std::string& path, int64_t index, const Decision& decision) {
  DosFile file;
  IoStatus status = OpenFile(file, path, 1, OpenFor::Update);
  if (status.Result != IoOk) return {Landed::Failed, status, index, 0};

  WriteBackResult outcome{Landed::Gone, IoSuccess, index, 0};
  WriteStep step = ApplyAt(file, index, decision);
  if (step.Outcome == Written::Done) outcome = {Landed::Here, IoSuccess, index, step.Status};
  for (int attempt = 0; step.Outcome == Written::NotThere && attempt < SearchAttempts; ++attempt) {
    const int64_t found = FindMessage(file, decision.Offered, status);
    if (status.Result != IoOk) step = {Written::Failed, status, 0};
    // Found where no lock can name it, it cannot be written there: gone.
    if (found < 0 || !HeaderLockable(found)) break;
    step = ApplyAt(file, found, decision);
    if (step.Outcome == Written::Done) outcome = {Landed::Moved, IoSuccess, found, step.Status};
  }
  if (step.Outcome == Written::Failed) outcome = {Landed::Failed, step.Io, index, 0};
  if (step.Outcome == Written::Broken) outcome = {Landed::Broken, IoSuccess, index, 0};

  status = CloseFile(file);
  const bool wrote = outcome.Outcome == Landed::Here || outcome.Outcome == Landed::Moved;
  if (status.Result != IoOk && wrote) outcome = {Landed::Failed, status, index, 0};
  return outcome;
}

// What the operator is told and counted for a decision, and the record the
// scan goes on at.
int64_t TakeOutcome(const WriteBackResult& outcome, const Decision& decision, const std::string& path,
                    int64_t index) {
  const std::string changed = "Message " + std::to_string(index + 1) + " changed on the board meanwhile: ";
  switch (outcome.Outcome) {
    case Landed::Failed:
      CheckIo(outcome.Io, path, FileStep::Update);
      return index + 1;
    case Landed::Broken: return index + 1;
    case Landed::Gone:
      Review.DecisionNote = changed + "nothing written";
      ShowDecisionNote();
      break;
    case Landed::Moved:
      Review.DecisionNote = changed + "decision applied to message " + std::to_string(outcome.Index + 1);
      ShowDecisionNote();
      break;
    case Landed::Here: break;
  }
  if (outcome.Outcome == Landed::Gone) return index;
  // Counted from what the operator decided, not from a bit another node
  // changed meanwhile.
  if ((decision.Toggled & StatusUnv) != 0 && (outcome.Status & StatusUnv) == 0) ++Review.Tally.Validated;
  if ((decision.Toggled & StatusDel) != 0 && (outcome.Status & StatusDel) != 0) ++Review.Tally.Deleted;
  return outcome.Index + 1;
}

// Offers the header at `index` and writes the decision; false when the scan
// of this base must end at once (a break).
bool OfferAndDecide(DosFile& headerFile, const std::string& path, int64_t index, int64_t& resume) {
  const uint8_t flagsAsRead = StatusFlags(Review.CurrentHeader);
  const MessageHeader offered = Review.CurrentHeader;
  ++Review.Tally.Offered;
  ShowHeaderFields(Review.UiPalette, Review.CurrentHeader, Review.CurrentBase,
                   static_cast<int32_t>(index + 1), static_cast<int32_t>(FileSizeRecords(headerFile)));
  ReviewMenu(Review.CurrentHeader, Review.CurrentBase, OfferPlace{index, &headerFile, path});
  if (BreakTaken()) return false;
  // The note on the last decision has served its turn.
  if (!Review.DecisionNote.empty()) {
    Review.DecisionNote.clear();
    ShowDecisionNote();
  }
  const uint8_t flagsLeft = StatusFlags(Review.CurrentHeader);
  const Decision decision{offered, static_cast<uint8_t>((flagsAsRead ^ flagsLeft) & OperatorBits), flagsLeft};
  // Nothing toggled, nothing to write: no open, no lock.
  if (decision.Toggled == 0) return true;

  const WriteBackResult outcome = WriteBack(path, index, decision);
  if (BreakTaken()) return false;
  const int64_t next = TakeOutcome(outcome, decision, path, index);
  // Reopened by its path: a board that packed the base by a rename has a
  // new file there.
  CloseFile(headerFile);
  CheckIo(OpenFile(headerFile, path, HeaderSize, OpenFor::Reading), path);
  resume = next;
  return true;
}

}  // namespace

void ScanAllBases() {
  Review.StopFlag = false;
  const std::string path = BaseListPath(Review.HostConfig);
  DosFile list;
  CheckIo(OpenBaseList(list, Review.HostConfig), path);
  int64_t next = 0;
  if (!Review.StopFlag) ReadNextBase(list, next++, path);
  while (!Review.StopFlag) {
    ScanBase();
    if (BreakTaken()) break;
    if (!Review.StopFlag && next >= FileSizeRecords(list)) {
      Review.StopFlag = true;
      Review.Tally.AllScanned = true;
    }
    if (!Review.StopFlag) ReadNextBase(list, next++, path);
  }
  if (IsOpen(list)) CloseFile(list);
}

void ScanBase() {
  ForgetKeptPaths();
  DosFile headerFile;
  // A stem that would lead out of MsgDir names no file of the board's: such
  // a base has no messages, as has one whose header file was never made.
  const std::string path = BaseFilePath(Review.HostConfig, Review.CurrentBase, ".HDR");
  if (!path.empty()) {
    const IoStatus opened = OpenFile(headerFile, path, HeaderSize, OpenFor::Reading);
    if (opened.Result != IoFileNotFound) CheckIo(opened, path);
  }
  ShowHeaderFrame(Review.UiPalette);

  if (!Review.StopFlag) {
    HeaderBlocks& blocks = Review.ReadAhead;
    StartHeaderBlocks(blocks, 0);
    // Drawn again only where an offer may have drawn over it.
    bool progressShown = false;
    while (IsOpen(headerFile)) {
      if (!TakeTypedKeys()) break;
      const HeaderStep step = NextHeaders(blocks, headerFile, !Review.StopFlag);
      if (step.End) break;
      if (!progressShown) DrawProgressLine();
      progressShown = true;
      ConsolePresentSoon(ScreenView());
      // Not a whole record after all (the file shrank meanwhile): never
      // offered, never written.
      if (step.Status.Result == IoShortRead) continue;
      if (step.Status.Result != IoOk) {
        CheckIo(step.Status, path);
        break;
      }
      if (!step.Offer) continue;
      const int64_t index = step.Index;
      // A record whose bytes lie past what a lock can name is never offered:
      // it could not be written under its own lock.
      if (!HeaderLockable(index)) continue;
      const Settled settled = AwaitRecordSettled(headerFile, index);
      if (settled == Settled::Broken || BreakTaken()) break;
      if (settled == Settled::SkippedLocked) ++Review.Tally.SkippedLocked;
      if (settled != Settled::Ready) continue;
      // The block may be old by now: offered only if the record as it is on
      // disk still waits.
      const IoStatus reread = ReadHeaderAt(headerFile, index, Review.CurrentHeader);
      if (reread.Result == IoShortRead) continue;
      if (reread.Result != IoOk) {
        CheckIo(reread, path);
        break;
      }
      if ((StatusFlags(Review.CurrentHeader) & StatusUnv) == 0) continue;
      // Keys typed before the header was on screen were meant for another.
      if (!TakeTypedKeys()) break;
      if (Review.StopFlag) continue;
      int64_t resume = index + 1;
      if (!OfferAndDecide(headerFile, path, index, resume)) break;
      // Nothing read before the menu is used after it.
      StartHeaderBlocks(blocks, resume);
      progressShown = false;
    }
  }
  if (IsOpen(headerFile)) CloseFile(headerFile);
}

}  // namespace quor
