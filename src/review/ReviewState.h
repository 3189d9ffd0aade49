// The review's shared state: the board's configuration, the colour roles,
// the text buffer, the scan's current records and what the closing screen
// tells. One aggregate, zeroed at the start of every run. What ended the
// scan is no part of it: the scan returns it as a value.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostdata/HeaderBlocks.h"
#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "view/HeaderPanel.h"
#include "review/LogTarget.h"
#include "review/WriteBack.h"
#include "view/UiPalette.h"

namespace quor {

// How long the scan waits for another process to let go of a header record
// (before offering it, and for the write-back's lock), and how often it looks
// again meanwhile.
constexpr uint32_t DefaultLockWaitMs = 10000;
constexpr uint32_t DefaultLockRetryMs = 50;
// How long a file missing, empty or shorter than before is given before it
// is looked at again and believed.
constexpr uint32_t DefaultSettleMs = 500;

// The inspected file step that failed and so ended the scan.
struct ScanFailureRecord {
  uint16_t IoResult;   // 0: the scan did not fail
  bool Update;         // the step was one of writing a header back (open,
                       // lock, re-read, search, write, sync, close); else a read
  std::string Path;    // the file's path as the program built it
  int SysError;        // the system's error behind it, or 0
  char Drive = 0;      // the drive the path names that has no host directory, or 0
  bool Unconfirmed = false;  // the status byte was written, but its sync failed
};

// What kind of step a failure was.
enum class FileStep : uint8_t {
  Read,
  Update,
  Unconfirmed,  // an update written whose sync failed
};

// What the scan did, for the closing screen.
struct ScanTally {
  uint32_t Offered;
  uint32_t Validated;      // UNV cleared by Quor, as it stands on disk at the end
  uint32_t Deleted;        // DEL set by Quor, as it stands on disk at the end
  uint32_t SkippedLocked;  // never offered: another program held the record
  bool AllScanned;         // the scan went to the end of the base list: neither
                           // Esc, Quit nor a failure stopped it first
};

// What the check at the run's end found of a decision written.
enum class DecisionFound : uint8_t {
  NotLooked,     // no check came (a break): as the write-back left it
  Holds,         // at Index
  AppliedAgain,  // the board had written the message again: applied again at Index
  NotAppliedAgain,
  Changed,       // the message changed on the board after the decision
  Unchecked,     // it could not be looked at on disk
};

// A decision of the run, found again at the run's end where it was written.
struct DecisionRecord {
  std::string BaseName;  // as the closing screen names it
  BaseFiles Files;
  int64_t Shown;         // the message's number at the offer (from 1)
  int64_t Index;         // the record it was written to (from 0), then where
                         // the check at the end found it
  Decision What;
  bool Counted;          // counted on the closing screen (it may be lost, else)
  bool Written = true;   // false: nothing of it reached the disk
  Landed Outcome = Landed::Here;  // the write-back's, and where it Failed, the step's
  IoStatus Io = IoSuccess;
  int64_t MadeAt = 0;    // when, in seconds since 1970
  DecisionFound Found = DecisionFound::NotLooked;
};

struct ReviewState {
  std::vector<std::string> Args;  // the command-line arguments, program name excluded
  std::string BbsDir;
  HostConfigRecord HostConfig;
  ColourSchemeRecord ColourScheme;
  UiPaletteRecord UiPalette;
  uint8_t* TextBuffer;
  uint16_t TextLength;
  // A line for standard error, written once the console is left.
  std::string ErrorLine;
  // A drive setting of the environment passed over for where the board named
  // lies, one line each, for the closing screen and --pending.
  std::vector<std::string> DriveNotes;
  ScanTally Tally;
  // The row-8 line about the last decision that landed elsewhere, kept until
  // the next decision; empty when there is none.
  std::string DecisionNote;
  // The row-8 line on the current base when its decisions can't be saved.
  std::string SaveNote;
  // Where decisions are logged (--log), and the line, on row 8 from the
  // first offer on and on the closing screen, when they can't be.
  LogTarget Log;
  std::string LogNote;
  // When the wait for another program now told on row 8 began.
  uint64_t WaitStartMs;
  // Every decision of the run (those whose writing failed too, for the log),
  // and what the closing screen names about them (one line each: gone
  // elsewhere, applied again, not applied).
  std::vector<DecisionRecord> Decisions;
  std::vector<std::string> DecisionLines;
  // The offered header as it stands on disk, for the panel a break leaves
  // on the screen: what was written, or what was offered.
  MessageHeader PanelOnDisk;
  int32_t PanelNumber;
  int32_t PanelCount;

  // The scan: the base record of MBASES.DAT, the header last read, and what
  // was read ahead of it.
  MessageBaseRecord CurrentBase;
  MessageHeader CurrentHeader;
  HeaderBlocks ReadAhead;
  // The header panel's frame, drawn once and put back at each base.
  KeptHeaderFrame HeaderFrame;
  uint32_t LockWaitMs = DefaultLockWaitMs;
  uint32_t LockRetryMs = DefaultLockRetryMs;
  uint32_t SettleMs = DefaultSettleMs;
};

extern ReviewState Review;

void ResetReview();
// The failure of a file step, as the closing screen tells it; IoResult 0
// when the step succeeded.
ScanFailureRecord FailureOf(const IoStatus& status, std::string_view path, FileStep step = FileStep::Read);

// What ended the scan: the end of the base list, Esc, Quit in the menu, a
// failed file step (Failure tells which), or a break.
enum class ScanEnd : uint8_t { ListEnd, Esc, Quit, Failed, Broken };
struct ScanOutcome {
  ScanEnd End;
  ScanFailureRecord Failure;  // the first failed step, also after Esc or Quit; IoResult 0: none
  uint16_t Key;               // the key that ended the last menu
};

}  // namespace quor
