// The scan of every base listed in MBASES.DAT, the offer of each unvalidated
// header, and its write-back beside the board's other nodes.
#include "review/BaseScan.h"

#include <errno.h>
#include <time.h>

#include <cstdint>
#include <string>

#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/Console.h"
#include "platform/SharedFiles.h"
#include "review/ReviewMenu.h"
#include "review/ReviewState.h"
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

std::string BaseListPath() {
  return BoardPath(DataDir(Review.HostConfig), "MBASES.DAT");
}

uint32_t RecordOffset(int64_t index) {
  return static_cast<uint32_t>(index * static_cast<int64_t>(HeaderSize));
}

// Blocks for one retry interval. False when a break came meanwhile: the run
// ends, and the caller returns at once.
bool PauseForRetry() {
  ConsolePresentSoon();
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

void ReadNextBase(DosFile& list, const std::string& path) {
  Review.CurrentBase.Bytes.assign(list.RecordSize, 0);
  uint16_t result = ReadRecord(list, Review.CurrentBase.Bytes.data());
  // Trailing bytes that do not fill a record are the end of the list.
  if (result == IoShortRead) {
    Review.StopFlag = true;
    return;
  }
  CheckIo(result, path);
}

void DrawProgressLine() {
  WriteColoured(12, 4, 15, BaseName(Review.CurrentBase));
  WriteAt(2, 6, Review.UiPalette.FrameLightColour, "[         ]");
  WriteAt(3, 6, SearchingAttr, "SEARCHING");
}

// Another process may be rewriting the record: wait for its lock to go, then
// read the record again. False when it stays locked or cannot be read again.
bool AwaitRecordSettled(DosFile& headerFile, int64_t index) {
  if (!RegionLockedByOther(headerFile, RecordOffset(index), HeaderSize)) return true;
  const uint64_t start = ConsoleClockMs();
  while (RegionLockedByOther(headerFile, RecordOffset(index), HeaderSize)) {
    if (!WaitTimeLeft(start) || !PauseForRetry()) return false;
  }
  if (SeekRecord(headerFile, index) != IoOk) return false;
  if (ReadRecord(headerFile, Review.CurrentHeader.Bytes.data()) == IoOk) return true;
  SeekRecord(headerFile, index + 1);
  return false;
}

// The lock on the record, retried while another process holds it.
uint16_t LockRecord(const DosFile& file, uint32_t offset) {
  const uint64_t start = ConsoleClockMs();
  for (;;) {
    uint16_t result = LockRegion(file, LockOp, offset, HeaderSize);
    if (result != IoLockViolation) return result;
    if (!WaitTimeLeft(start)) return IoLockViolation;
    if (!PauseForRetry()) return IoLockViolation;
  }
}

// The status byte as it is on disk now, read through a handle of its own so
// that the write handle needs no read access. The whole record must still be
// there: the write never extends the file.
uint16_t ReadCurrentStatus(DosFile& reader, const std::string& path, int64_t index, uint8_t& status) {
  SetShareMode(ReadShareMode);
  uint16_t result = OpenFile(reader, path, HeaderSize);
  if (result != IoOk) return result;
  MessageHeader current{};
  result = SeekRecord(reader, index);
  if (result == IoOk) result = ReadRecord(reader, current.Bytes.data());
  if (result == IoOk) status = StatusFlags(current);
  return result;
}

// Writes the operator's decision: only the bits toggled in the menu, applied
// to the status byte as it is on disk while the record is locked, so that a
// change made meanwhile by the board survives. Nothing is written without
// the lock.
void WriteBack(DosFile& headerFile, const std::string& path, int64_t index, uint8_t flagsAsRead) {
  const int64_t position = index + 1;
  const uint32_t offset = RecordOffset(index);
  const uint8_t flagsLeft = StatusFlags(Review.CurrentHeader);
  const uint8_t toggled = (flagsAsRead ^ flagsLeft) & OperatorBits;
  CloseFile(headerFile);

  DosFile writer;
  SetShareMode(WriteShareMode);
  uint16_t result = OpenFile(writer, path, 1);
  CheckIo(result, path, true);
  if (result == IoOk) {
    result = SeekRecord(writer, static_cast<int64_t>(offset) + StatusFlagsOffset);
    CheckIo(result, path, true);
  }
  if (result == IoOk) {
    result = LockRecord(writer, offset);
    if (BreakTaken()) {
      CloseFile(writer);
      return;
    }
    CheckIo(result, path, true);
    if (result == IoOk) {
      // The reader stays open until the lock is gone: where the platform
      // offers only per-process locks, closing any handle of the file would
      // drop the lock before the write.
      DosFile reader;
      uint8_t status = 0;
      result = ReadCurrentStatus(reader, path, index, status);
      CheckIo(result, path, true);
      if (result == IoOk) {
        const uint8_t byte = static_cast<uint8_t>((status & ~toggled) | (flagsLeft & toggled));
        CheckIo(WriteBlock(writer, &byte, 1), path, true);
      }
      LockRegion(writer, UnlockOp, offset, HeaderSize);
      if (IsOpen(reader)) CloseFile(reader);
    }
  }
  if (IsOpen(writer)) CloseFile(writer);

  SetShareMode(ReadShareMode);
  CheckIo(OpenFile(headerFile, path, HeaderSize), path);
  SeekRecord(headerFile, position);
}

}  // namespace

void ScanAllBases() {
  Review.StopFlag = false;
  const std::string path = BaseListPath();
  DosFile list;
  SetShareMode(ReadShareMode);
  CheckIo(OpenFile(list, path, static_cast<uint32_t>(BaseRecordSize(Review.HostConfig.Generation))), path);
  if (!Review.StopFlag) ReadNextBase(list, path);
  while (!Review.StopFlag) {
    ScanBase();
    if (BreakTaken()) break;
    if (FilePosRecords(list) >= FileSizeRecords(list)) Review.StopFlag = true;
    if (!Review.StopFlag) ReadNextBase(list, path);
  }
  if (IsOpen(list)) CloseFile(list);
}

void ScanBase() {
  DosFile headerFile;
  const std::string stem = BaseFile(Review.CurrentBase);
  std::string path;
  // A stem that would lead out of MsgDir names no file of the board's: such
  // a base has no messages, as has one whose header file was never made.
  if (IsPlainStem(stem)) {
    const std::string stemPath = MsgDir(Review.HostConfig) + stem;
    path = BoardPath(stemPath, ".HDR");
    if (path.size() < stemPath.size() + 4) {
      // Cut to a path string's length it would name another file, which
      // the write-back would then change: never opened.
      CheckIo(IoPathNotFound, path);
    } else {
      SetShareMode(ReadShareMode);
      uint16_t result = OpenFile(headerFile, path, HeaderSize);
      if (result != IoFileNotFound) CheckIo(result, path);
    }
  }
  ShowHeaderFrame();

  if (!Review.StopFlag) {
    // The size is taken afresh at every turn: headers that the board appends
    // meanwhile are read in the same pass.
    while (IsOpen(headerFile)) {
      const int64_t index = FilePosRecords(headerFile);
      if (FileSizeRecords(headerFile) <= index) break;
      if (KeyPressed()) {
        GetKey();
        if (BreakTaken()) break;
        if (Toolkit.LastKey == EscKey) Review.StopFlag = true;
      }
      const uint16_t read = ReadRecord(headerFile, Review.CurrentHeader.Bytes.data());
      DrawProgressLine();
      ConsolePresentSoon();
      if (read != IoOk) {
        // Not a whole record after all (the file shrank, or a read error):
        // never offered, never written; go on after it.
        SeekRecord(headerFile, index + 1);
        continue;
      }
      if ((StatusFlags(Review.CurrentHeader) & StatusUnv) == 0 || Review.StopFlag) continue;
      // A record whose bytes lie past what a lock can name is never offered:
      // it could not be written under its own lock.
      if ((index + 1) * static_cast<int64_t>(HeaderSize) > static_cast<int64_t>(UINT32_MAX)) continue;
      if (!AwaitRecordSettled(headerFile, index)) {
        if (BreakTaken()) break;
        continue;
      }
      if ((StatusFlags(Review.CurrentHeader) & StatusUnv) == 0) continue;

      const uint8_t flagsAsRead = StatusFlags(Review.CurrentHeader);
      ShowHeaderFields(Review.CurrentHeader, Review.CurrentBase, static_cast<int32_t>(index + 1),
                       static_cast<int32_t>(FileSizeRecords(headerFile)));
      ReviewMenu(Review.CurrentHeader, Review.CurrentBase, headerFile);
      if (BreakTaken()) break;
      WriteBack(headerFile, path, index, flagsAsRead);
      if (BreakTaken()) break;
    }
  }
  if (IsOpen(headerFile)) CloseFile(headerFile);
}

}  // namespace quor
