// The scan of every base listed in MBASES.DAT: in each base, find the next
// waiting message, offer it, and hand the decision to the write-back. The
// header file is open only while the scan reads it: never while the
// operator decides, so that the board's pack may delete, rename or replace
// it meanwhile.
#include "review/BaseScan.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "hostdata/HeaderBlocks.h"
#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/DosPaths.h"
#include "platform/LocalTime.h"
#include "platform/SharedFiles.h"
#include "review/DecisionLog.h"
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
// A base that changes all the time (a node posting without end) is walked
// again this often after its last offer, then left.
constexpr int WalksAgainMost = 3;

using IdentityCount = std::unordered_map<MessageIdentity, uint32_t, IdentityHasher>;

// The scan as it goes: stopped (nothing more is offered, the current base
// is read to its end and no other is), why, and the first failure.
struct ScanRun {
  bool Stopped = false;
  ScanOutcome Outcome{.End = ScanEnd::ListEnd, .Failure = ScanFailureRecord{}, .Key = 0};
};

void Stop(ScanRun& run, ScanEnd end) {
  if (run.Stopped) return;
  run.Stopped = true;
  run.Outcome.End = end;
}

// A failed file step stops the scan; the first is the one told.
void Fail(ScanRun& run, const IoStatus& status, std::string_view path, FileStep step = FileStep::Read) {
  if (status.Result == IoOk) return;
  if (run.Outcome.Failure.IoResult == 0) run.Outcome.Failure = FailureOf(status, path, step);
  run.Stopped = true;
  run.Outcome.End = ScanEnd::Failed;
}

uint32_t RecordOffset(int64_t index) {
  return static_cast<uint32_t>(index * static_cast<int64_t>(HeaderSize));
}

void DrawProgressLine() {
  WriteColoured(12, 4, 15, BaseName(Review.CurrentBase));
  WriteAt(2, 6, Review.UiPalette.FrameLightColour, "[         ]");
  WriteAt(3, 6, SearchingAttr, "SEARCHING");
}

// Two looks at a file show the same file, as it was.
bool SameLook(const FileIdentity& a, const FileIdentity& b) {
  return SameFile(a, b) && a.Size == b.Size && a.ModifiedNs == b.ModifiedNs;
}

// One base as the scan walks it.
struct BaseWalk {
  ScanRun* Run = nullptr;
  BaseFiles Files;
  DosFile HeaderFile;  // open only while the scan reads
  // The header file as the scan last read it, Quor's own writes taken in:
  // any other change since is the board's.
  FileIdentity Seen;
  bool Changed = false;  // the board changed it since: walk it again before leaving
  // Handled messages (offered, or passed over while another program held
  // them) that still wait and had no twin in the file when handled: the
  // walk again passes over one waiting copy of each. A message with a twin
  // can't be told from it, so every copy is offered again.
  IdentityCount PassOver;
  IdentityCount PassOverLeft;  // what the walk again in progress has yet to pass over
  // The waiting records of the file, by their five fields, counted once per
  // change of the file: which messages have twins.
  IdentityCount Census;
  bool CensusTaken = false;
  int WalksAgain = 0;  // since the last offer
  bool ProgressShown = false;
  bool SaveChecked = false;
  bool Offered = false;  // a message of it was offered: another file at the path may hold it
  uint64_t ReadsBefore = 0;  // the block reads made before the header file was last opened
  bool WholeFileLocked = false;  // a record's wait ran out against a lock over the whole file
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
  int64_t Count;  // headers in the file at the offer's look
};

// A wait's time up at once.
WaitTurn NoWait(WaitCause, int64_t, bool) { return WaitTurn::Over; }

// The scan's handle on the header file, opened for a step and closed after.
bool OpenForReading(BaseWalk& walk, int64_t index, bool wasThere = true, WaitFn wait = WaitForOtherProgram) {
  WaitTurn end = WaitTurn::Again;
  const uint64_t waitBefore = Review.WaitStartMs;
  const IoStatus opened =
      OpenHeaderFile(walk.HeaderFile, walk.Files, HeaderSize, OpenFor::Reading, index, wasThere, wait, end);
  // Row 8 back as it stands, where a wait told something there.
  if (Review.WaitStartMs != waitBefore) ShowStandingNote();
  if (end == WaitTurn::Stopped) Stop(*walk.Run, ScanEnd::Esc);
  if (end != WaitTurn::Again) return false;
  // A base whose header file was never made has no messages.
  if (opened.Result == IoFileNotFound) return false;
  Fail(*walk.Run, opened, walk.Files.HeaderPath);
  walk.ReadsBefore = Review.ReadAhead.Reads;
  return opened.Result == IoOk;
}

// The look at the handle about to close: a change made while the scan read
// is a change the walk may have missed. Not taken for a file read whole by
// one read: what the walk decided rests on that read alone, a look at one
// moment, and a change after it is one made after the base was left. (A
// record that waits has the walk read on after it, so a base with one is
// never read by one read.)
void CloseAfterReading(BaseWalk& walk) {
  if (!IsOpen(walk.HeaderFile)) return;
  if (walk.Offered || Review.ReadAhead.Reads - walk.ReadsBefore > 1) {
    const FileIdentity now = IdentityOf(walk.HeaderFile);
    const bool changed = !SameLook(now, walk.Seen);
    // Another file renamed in is a copy of what was read: only where a
    // message was offered may its place in it differ.
    if (changed || (walk.Offered && !SameFile(now, IdentityAtPath(walk.HeaderFile.HostPath)))) walk.Changed = true;
    walk.Seen = now;
  }
  CloseFile(walk.HeaderFile);
}

// Every waiting record of the file, by its five fields.
void TakeCensus(BaseWalk& walk, const DosFile& file) {
  walk.Census.clear();
  walk.CensusTaken = true;
  HeaderBlocks blocks{};
  StartHeaderBlocks(blocks, 0);
  for (;;) {
    const HeaderStep step = NextHeaders(blocks, file, true);
    if (step.End || step.Status.Result != IoOk) break;
    if (!step.Offer) continue;
    MessageHeader header{};
    const size_t at = static_cast<size_t>(step.Index - blocks.First) * HeaderSize;
    std::copy_n(blocks.Buffer.data() + at, HeaderSize, header.Bytes.data());
    ++walk.Census[IdentityFields(header)];
  }
}

// A message handled now: passed over by a later walk again while it still
// waits, unless a twin stands in the file.
void RememberHandled(BaseWalk& walk, const MessageIdentity& identity) {
  MessageIdentity fields = identity;
  fields.TextDigest = 0;
  const auto copies = walk.Census.find(fields);
  if (copies != walk.Census.end() && copies->second > 1) return;
  ++walk.PassOver[identity];
}

// Another process may be rewriting the record: wait for its lock to go. The
// caller reads the record again, as after any wait.
enum class Settled : uint8_t { Ready, SkippedLocked, Stopped, Broken };

Settled AwaitRecordSettled(BaseWalk& walk, const DosFile& file, int64_t index) {
  if (!RegionLockedByOther(file, RecordOffset(index), HeaderSize)) return Settled::Ready;
  // The whole file held once already: its other records are not waited for.
  if (walk.WholeFileLocked) return Settled::SkippedLocked;
  Settled outcome = Settled::Ready;
  for (bool first = true; outcome == Settled::Ready && RegionLockedByOther(file, RecordOffset(index), HeaderSize);
       first = false) {
    const WaitTurn turn = WaitForOtherProgram(WaitCause::RecordLocked, index, first);
    if (turn == WaitTurn::Broken) return Settled::Broken;
    if (turn == WaitTurn::Stopped) {
      Stop(*walk.Run, ScanEnd::Esc);
      outcome = Settled::Stopped;
    }
    if (turn == WaitTurn::Over) {
      outcome = Settled::SkippedLocked;
      // A lock that reaches past the file's end holds every record of it.
      walk.WholeFileLocked =
          RegionLockedByOther(file, static_cast<uint32_t>(std::min<int64_t>(FileSizeBytes(file), UINT32_MAX - 1)), 1);
    }
  }
  ShowStandingNote();
  return outcome;
}

// A record passed over while another program held it counts as handled: it
// was waited for once.
void NoteSkipped(BaseWalk& walk, const DosFile& file, int64_t index) {
  ++Review.Tally.SkippedLocked;
  MessageHeader skipped{};
  if (ReadHeaderAt(file, index, skipped).Result == IoOk) {
    if (!walk.CensusTaken) TakeCensus(walk, file);
    RememberHandled(walk, IdentityOf(skipped, walk.Files.TextPath));
  }
}

// A read that another program's lock or open holds up: waited for as a
// locked record is. Ready: the record can be read now.
Settled AwaitReadable(BaseWalk& walk, int64_t index) {
  if (walk.WholeFileLocked) return Settled::SkippedLocked;  // held whole once already
  MessageHeader header{};
  for (bool first = true;; first = false) {
    const WaitTurn turn = WaitForOtherProgram(WaitCause::RecordLocked, index, first);
    if (turn == WaitTurn::Broken) return Settled::Broken;
    if (turn == WaitTurn::Stopped) {
      Stop(*walk.Run, ScanEnd::Esc);
      ShowStandingNote();
      return Settled::Stopped;
    }
    const IoStatus read = ReadHeaderAt(walk.HeaderFile, index, header);
    if (!HeldByAnotherProgram(read)) break;
    if (turn == WaitTurn::Over) {
      ShowStandingNote();
      return Settled::SkippedLocked;
    }
  }
  ShowStandingNote();
  return Settled::Ready;
}

// A waiting record the walk again passes over: a message handled already,
// which had no twin.
bool HandledAlready(BaseWalk& walk, const MessageHeader& header) {
  if (walk.PassOverLeft.empty()) return false;
  const auto copies = walk.PassOverLeft.find(IdentityOf(header, walk.Files.TextPath));
  if (copies == walk.PassOverLeft.end() || copies->second == 0) return false;
  --copies->second;
  return true;
}

// The offer's check on a handle opened for update, so that it meets every
// kind of lock the system has (a read-only one where this user may not
// write, which the row-8 note then tells).
bool OpenForTheCheck(BaseWalk& walk, DosFile& check) {
  IoStatus status = OpenFile(check, walk.Files.HeaderPath, HeaderSize, OpenFor::Update);
  const std::string refusal = RefusalWords(status);
  if (!walk.SaveChecked) {
    walk.SaveChecked = true;
    // Told before any key, so that no decision is made in vain: a board
    // whose files this user may read but not write.
    if (!refusal.empty()) {
      Review.SaveNote = PathNote(refusal, check.HostPath.empty() ? walk.Files.HeaderPath : check.HostPath);
    }
    ShowStandingNote();
  }
  if (status.Result != IoOk) status = OpenFile(check, walk.Files.HeaderPath, HeaderSize, OpenFor::Reading);
  return status.Result == IoOk;
}

// Walks the header file to the next record that waits, is no other
// program's now, and has not been handled in this run, and reads it into
// CurrentHeader as it is on disk. The handle stays open until the caller
// has taken the offer's look.
NextOffer FindNextOffer(BaseWalk& walk) {
  HeaderBlocks& blocks = Review.ReadAhead;
  while (IsOpen(walk.HeaderFile)) {
    const TypedKeys typed = TakeTypedKeys();
    if (typed.Broken) return {.Kind = Found::Broken, .Index = 0, .Count = 0};
    if (typed.Esc) Stop(*walk.Run, ScanEnd::Esc);
    const HeaderStep step = NextHeaders(blocks, walk.HeaderFile, !walk.Run->Stopped);
    if (step.End) {
      // The base is left only once it was read as it stands: a change made
      // anywhere since the walk began has it walked again, passing over
      // what was handled, but not for ever.
      CloseAfterReading(walk);
      if (!walk.Changed || walk.Run->Stopped || walk.WalksAgain >= WalksAgainMost) break;
      ++walk.WalksAgain;
      walk.Changed = false;
      walk.CensusTaken = false;
      walk.PassOverLeft = walk.PassOver;
      StartHeaderBlocks(blocks, 0);
      if (!OpenForReading(walk, 0)) break;
      walk.Seen = IdentityAtOpen(walk.HeaderFile);
      continue;
    }
    // Drawn only for a frame that goes out: most bases are passed in less
    // time than one.
    if (ConsoleFrameDue()) {
      ShowProgress(walk);
      ConsolePresent(ScreenView());
    }
    if (HeldByAnotherProgram(step.Status)) {
      // A wait for another program shows this base's name.
      ShowProgress(walk);
      const Settled settled = AwaitReadable(walk, step.Index);
      if (settled == Settled::Broken || BreakTaken()) return {.Kind = Found::Broken, .Index = 0, .Count = 0};
      if (settled == Settled::SkippedLocked) ++Review.Tally.SkippedLocked;
      // Readable now: read again from there, a record at a time.
      StartHeaderBlocks(blocks, settled == Settled::Ready ? step.Index : step.Index + 1, true);
      continue;
    }
    if (step.Status.Result != IoOk) {
      Fail(*walk.Run, step.Status, walk.Files.HeaderPath);
      break;
    }
    if (!step.Offer) continue;
    if (walk.Files.TextPath.empty()) walk.Files.TextPath = FilesOfBase(Review.HostConfig, Review.CurrentBase).TextPath;
    const int64_t index = step.Index;
    // A record whose bytes lie past what a lock can name is never offered:
    // it could not be written under its own lock.
    if (!HeaderLockable(index)) continue;
    // A wait for another program shows this base's name.
    ShowProgress(walk);
    // A message handled already (and no twin's) is passed over as the walk
    // read it, before any wait for another program's lock on it.
    MessageHeader asRead{};
    std::copy_n(blocks.Buffer.data() + static_cast<size_t>(index - blocks.First) * HeaderSize, HeaderSize,
                asRead.Bytes.data());
    if (HandledAlready(walk, asRead)) continue;
    // While the board packs the base, what is read of it may be gone in a
    // moment: once the pack is over, the base is read again from its start.
    const PackWait packed = AwaitPackEnd(walk.Files, index, WaitForOtherProgram);
    ShowStandingNote();
    if (packed == PackWait::Broken || BreakTaken()) return {.Kind = Found::Broken, .Index = 0, .Count = 0};
    if (packed == PackWait::Stopped) Stop(*walk.Run, ScanEnd::Esc);
    if (packed == PackWait::Ended) {
      CloseFile(walk.HeaderFile);
      walk.Changed = true;
      walk.CensusTaken = false;
      walk.PassOverLeft = walk.PassOver;
      StartHeaderBlocks(blocks, 0);
      if (!OpenForReading(walk, 0)) break;
      walk.Seen = IdentityAtOpen(walk.HeaderFile);
      continue;
    }
    DosFile check;
    if (!OpenForTheCheck(walk, check)) continue;
    const Settled settled = AwaitRecordSettled(walk, check, index);
    if (settled == Settled::Broken || BreakTaken()) {
      CloseFile(check);
      return {.Kind = Found::Broken, .Index = 0, .Count = 0};
    }
    if (settled == Settled::SkippedLocked) NoteSkipped(walk, check, index);
    if (settled != Settled::Ready) {
      CloseFile(check);
      continue;
    }
    // The block may be old by now: offered only if the record as it is on
    // disk still waits.
    const IoStatus reread = ReadHeaderAt(check, index, Review.CurrentHeader);
    const int64_t count = FileSizeRecords(check);
    if (!walk.CensusTaken && reread.Result == IoOk) TakeCensus(walk, check);
    CloseFile(check);
    if (reread.Result == IoShortRead) continue;
    if (reread.Result != IoOk) {
      Fail(*walk.Run, reread, walk.Files.HeaderPath);
      break;
    }
    if ((StatusFlags(Review.CurrentHeader) & StatusUnv) == 0) continue;
    // Keys typed before the header was on screen were meant for another.
    const TypedKeys before = TakeTypedKeys();
    if (before.Broken) return {.Kind = Found::Broken, .Index = 0, .Count = 0};
    if (before.Esc) Stop(*walk.Run, ScanEnd::Esc);
    if (walk.Run->Stopped) continue;
    return {.Kind = Found::Offer, .Index = index, .Count = count};
  }
  CloseAfterReading(walk);
  return {.Kind = Found::End, .Index = 0, .Count = 0};
}

std::string ShownBaseName() {
  return WithoutColourCodes(BaseName(Review.CurrentBase));
}

std::string MessageOfBase(int64_t index) {
  return "Message " + std::to_string(index + 1) + " of " + ShownBaseName() + ": ";
}

// What the operator is told for a decision written back, and kept for the
// check at the run's end and the log (one that failed too).
void TakeOutcome(const WriteBackResult& outcome, const Decision& decision, const BaseWalk& walk, int64_t index) {
  const std::string changed = "Message " + std::to_string(index + 1) + " changed on the board meanwhile: ";
  switch (outcome.Outcome) {
    case Landed::Failed:
      Fail(*walk.Run, outcome.Io, walk.Files.HeaderPath, outcome.Unconfirmed ? FileStep::Unconfirmed : FileStep::Update);
      break;
    case Landed::Gone:
      Review.DecisionNote = changed + "nothing written";
      Review.DecisionLines.push_back(MessageOfBase(index) + "changed on the board; nothing written");
      ShowStandingNote();
      break;
    case Landed::Moved:
      Review.DecisionNote = changed + "decision applied to message " + std::to_string(outcome.Index + 1);
      Review.DecisionLines.push_back(MessageOfBase(index) + "changed on the board; decision applied to message " +
                                     std::to_string(outcome.Index + 1));
      ShowStandingNote();
      break;
    case Landed::Here:
    case Landed::Stopped:
    case Landed::Broken: break;
  }
  if (outcome.MayBeLost) {
    Review.DecisionLines.push_back(MessageOfBase(index) +
                                   "its base is being rewritten by another program; written, may be lost");
  }
  Review.Decisions.push_back({.BaseName = ShownBaseName(),
                              .Files = walk.Files,
                              .Shown = index + 1,
                              .Index = outcome.Index,
                              .What = decision,
                              .Counted = !outcome.MayBeLost,
                              .Written = outcome.Written,
                              .Outcome = outcome.Outcome,
                              .Io = outcome.Io,
                              .MadeAt = SecondsNow(),
                              .Found = DecisionFound::NotLooked});
}

// The panel a break leaves on the screen shows the message as it stands on
// disk, not a decision that was never written.
void PanelAsOnDisk() {
  ShowHeaderFields(Review.UiPalette, Review.PanelOnDisk, Review.CurrentBase, Review.PanelNumber, Review.PanelCount);
}

// Offers the header at `index`, writes the decision, and sets the walk to
// go on after it, or from the first record when the base changed
// meanwhile. False when the scan of this base must end at once (a break).
bool OfferIt(BaseWalk& walk, const NextOffer& next) {
  const int64_t index = next.Index;
  // No handle is held while the operator reads: the board may replace the
  // file meanwhile.
  CloseAfterReading(walk);
  const uint8_t flagsAsRead = StatusFlags(Review.CurrentHeader);
  // The text as the sysop may see it: its digest, taken from the text file
  // as it stands now, names the message from here on.
  MessageIdentity identity = IdentityFields(Review.CurrentHeader);
  TextDigest text = ReadTextDigest(walk.Files.TextPath, Review.CurrentHeader);
  // Missing or shorter for a moment (a copy being renamed in): looked at again.
  if (!text.Whole && WaitForOtherProgram(WaitCause::Settle, index, true) == WaitTurn::Again) {
    text = ReadTextDigest(walk.Files.TextPath, Review.CurrentHeader);
  }
  identity.TextDigest = text.Digest;
  ++Review.Tally.Offered;
  if (Review.Tally.Offered == 1) CheckDecisionLog();
  walk.Offered = true;
  walk.WalksAgain = 0;
  Review.PanelOnDisk = Review.CurrentHeader;
  Review.PanelNumber = static_cast<int32_t>(index + 1);
  Review.PanelCount = static_cast<int32_t>(next.Count);
  Toolkit.BeforeBreakMark = PanelAsOnDisk;
  ShowHeaderFields(Review.UiPalette, Review.CurrentHeader, Review.CurrentBase, Review.PanelNumber,
                   Review.PanelCount);
  const MenuOutcome menu = ReviewMenu(Review.CurrentHeader, Review.CurrentBase,
                                      OfferPlace{.Index = index,
                                                 .HeaderCount = next.Count,
                                                 .Files = walk.Files,
                                                 .Identity = identity,
                                                 .OfferedFlags = flagsAsRead,
                                                 .Wait = WaitForOtherProgram});
  if (menu.End == MenuEnd::Broken) return false;
  walk.Run->Outcome.Key = menu.Key;
  // A text that could not be read stops the review once the menu is left.
  if (menu.Failure.IoResult != 0 && walk.Run->Outcome.Failure.IoResult == 0) {
    walk.Run->Outcome.Failure = menu.Failure;
    Stop(*walk.Run, ScanEnd::Failed);
  }
  if (menu.End == MenuEnd::Quit) Stop(*walk.Run, ScanEnd::Quit);
  // The note on the last decision has served its turn.
  if (!Review.DecisionNote.empty()) {
    Review.DecisionNote.clear();
    ShowStandingNote();
  }
  const uint8_t flagsLeft = StatusFlags(Review.CurrentHeader);
  const Decision decision{.Identity = identity,
                          .OfferedFlags = flagsAsRead,
                          .Toggled = static_cast<uint8_t>((flagsAsRead ^ flagsLeft) & OperatorBits),
                          .FlagsLeft = flagsLeft};

  bool relaid = false;
  // Nothing toggled, nothing to write: no open, no lock.
  if (decision.Toggled != 0) {
    const WriteBackResult outcome = WriteBack(walk.Files, index, decision, WaitForOtherProgram);
    if (outcome.Outcome == Landed::Broken || BreakTaken()) return false;
    TakeOutcome(outcome, decision, walk, index);
    if (outcome.Written) SetStatusFlags(Review.PanelOnDisk, outcome.StatusByte);
    relaid = outcome.Relaid;
    // What Quor itself changed is no change of the board's: the look
    // before its write must be the one the scan took.
    if (outcome.Written && outcome.LookBefore.Exists && outcome.LookAfter.Exists) {
      if (!SameLook(outcome.LookBefore, walk.Seen)) walk.Changed = true;
      walk.Seen = outcome.LookAfter;
    }
  }
  // Handled, whatever became of the decision: one the board undoes is
  // applied again at the run's end, not asked for twice.
  RememberHandled(walk, identity);
  walk.ProgressShown = false;
  // After a stop the rest is read only to its end: nothing more is offered,
  // and nothing is waited for again (a stop may be that wait's end).
  if (walk.Run->Stopped) {
    if (OpenForReading(walk, index, true, NoWait)) StartHeaderBlocks(Review.ReadAhead, index + 1);
    return true;
  }
  if (!OpenForReading(walk, index)) return !BreakTaken();
  // The scan finds its place again: where the file is as it was read (but
  // for Quor's own write), it reads on after the offer; else the base is
  // walked again from its first record, passing over what was handled.
  const FileIdentity now = IdentityAtOpen(walk.HeaderFile);
  relaid = relaid || walk.Changed || !SameLook(now, walk.Seen);
  walk.Seen = now;
  walk.Changed = false;
  if (relaid) {
    walk.CensusTaken = false;
    walk.PassOverLeft = walk.PassOver;
  }
  StartHeaderBlocks(Review.ReadAhead, relaid ? 0 : index + 1);
  return true;
}

// One base of the list: its waiting messages offered, one after another.
// `msgDir` is the message directory as MsgDir gives it, `headerPath` room
// for the base's header file's path, used again from base to base.
void ScanBase(ScanRun& run, const std::string& msgDir, std::string& headerPath) {
  ForgetKeptPaths();
  if (!Review.SaveNote.empty()) {
    Review.SaveNote.clear();
    ShowStandingNote();
  }
  BaseWalk walk;
  walk.Run = &run;
  // A stem that would lead out of MsgDir names no file of the board's: such
  // a base has no messages, as has one whose header file was never made.
  // The text file's path is built once a message of the base is met.
  BuildBaseFilePath(headerPath, msgDir, Review.CurrentBase, ".HDR");
  walk.Files.HeaderPath.swap(headerPath);
  const bool opened = !walk.Files.HeaderPath.empty() && OpenForReading(walk, 0, false);
  LetNewsAge(false);
  if (BreakTaken()) return;
  if (opened) walk.Seen = IdentityAtOpen(walk.HeaderFile);
  PutHeaderFrame(Review.UiPalette, Review.HeaderFrame);
  // The last base's message is no longer on the panel.
  Toolkit.BeforeBreakMark = nullptr;

  if (!run.Stopped && opened) {
    StartHeaderBlocks(Review.ReadAhead, 0);
    for (;;) {
      const NextOffer next = FindNextOffer(walk);
      if (next.Kind != Found::Offer || !OfferIt(walk, next)) break;
    }
  }
  if (IsOpen(walk.HeaderFile)) CloseFile(walk.HeaderFile);
  headerPath.swap(walk.Files.HeaderPath);
}

}  // namespace

ScanOutcome ScanAllBases() {
  ScanRun run;
  const std::string path = BaseListPath(Review.HostConfig);
  BaseListWalk list;
  IoStatus opened = StartBaseList(list, Review.HostConfig);
  // A new list being renamed in: looked for again after a moment.
  if (opened.Result == IoFileNotFound && WaitForOtherProgram(WaitCause::Settle, 0, true) == WaitTurn::Again) {
    opened = StartBaseList(list, Review.HostConfig);
  }
  Fail(run, opened, path);
  bool settled = false;
  int64_t mostSeen = list.Seen.Size;
  const std::string msgDir = MsgDir(Review.HostConfig);
  std::string headerPath;
  while (!run.Stopped && !BreakTaken()) {
    // From the list's look to the base's header file the board's news is
    // taken once in a tick of the coarse clock: from base to base the looks
    // come one after another.
    LetNewsAge(true);
    bool found = false;
    Fail(run, NextBase(list, Review.HostConfig, Review.CurrentBase, found), path);
    if (run.Stopped) break;
    mostSeen = std::max(mostSeen, list.Seen.Size);
    const auto cutShort = [&] {
      const int64_t now = IdentityAtPath(list.File.HostPath).Size;
      return now == 0 || now < mostSeen || now >= (list.Next + 1) * static_cast<int64_t>(list.File.RecordSize);
    };
    if (!found && !settled && cutShort()) {
      // A list empty, cut short for a moment (a new one being written), or
      // holding more than its read brought: looked at once more before its
      // end is believed.
      settled = true;
      if (WaitForOtherProgram(WaitCause::Settle, 0, true) == WaitTurn::Broken) break;
      Fail(run, NextBase(list, Review.HostConfig, Review.CurrentBase, found), path);
      if (run.Stopped) break;
    }
    if (!found) {
      Stop(run, ScanEnd::ListEnd);
      Review.Tally.AllScanned = true;
      break;
    }
    settled = false;
    ScanBase(run, msgDir, headerPath);
  }
  if (IsOpen(list.File)) CloseFile(list.File);
  LetNewsAge(false);
  if (BreakTaken()) run.Outcome.End = ScanEnd::Broken;
  return run.Outcome;
}

}  // namespace quor
