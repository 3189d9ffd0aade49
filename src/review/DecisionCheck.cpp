// The check of every decision at the run's end.
#include "review/DecisionCheck.h"

#include <string>

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"
#include "review/NoteRow.h"
#include "review/ReviewState.h"
#include "review/WriteBack.h"
#include "tui/Keyboard.h"

namespace quor {

namespace {

enum class Found : uint8_t { Holds, Waits, Gone, Failed };

// Where the decided message stands now, and whether the decision holds
// there: at its record first, then the nearest record that is the message.
Found FindDecided(const DecisionRecord& decided, int64_t& index, bool packLookedFor) {
  // Between the pack's renames no record agrees with its text: the pack is
  // waited out first, once for each base.
  if (!packLookedFor && AwaitPackEnd(decided.Files, decided.Index, WaitForOtherProgram) == PackWait::Broken) {
    return Found::Failed;
  }
  DosFile file;
  WaitTurn end = WaitTurn::Again;
  if (OpenHeaderFile(file, decided.Files, HeaderSize, OpenFor::Reading, decided.Index, true, WaitForOtherProgram,
                     end)
          .Result != IoOk) {
    return Found::Failed;
  }
  const Decision& what = decided.What;
  const auto isIt = [&](const MessageHeader& record) {
    return SameFields(record, what.Identity) &&
           ReadTextDigest(decided.Files.TextPath, record).Digest == what.Identity.TextDigest;
  };
  IoStatus status = IoSuccess;
  Found found = Found::Gone;
  MessageHeader at{};
  if (ReadHeaderAt(file, decided.Index, at).Result == IoOk && isIt(at) && DecisionHolds(at, what)) {
    index = decided.Index;
    found = Found::Holds;
  } else {
    index = FindNearestRecord(file, decided.Index, [&](int64_t, const MessageHeader& record) {
      return DecisionHolds(record, what) && isIt(record);
    }, status);
    if (index >= 0) {
      found = Found::Holds;
    } else if (status.Result == IoOk) {
      index = FindNearestRecord(file, decided.Index, [&](int64_t, const MessageHeader& record) {
        return IsOfferedMessage(record, what.Identity, what.OfferedFlags, decided.Files.TextPath);
      }, status);
      if (index >= 0) found = Found::Waits;
    }
    if (status.Result != IoOk) found = Found::Failed;
  }
  CloseFile(file);
  return found;
}

void Count(const DecisionRecord& decided) {
  if (!decided.Counted) return;
  const Decision& what = decided.What;
  if ((what.Toggled & StatusUnv) != 0 && (what.FlagsLeft & StatusUnv) == 0) ++Review.Tally.Validated;
  if ((what.Toggled & StatusDel) != 0 && (what.FlagsLeft & StatusDel) != 0) ++Review.Tally.Deleted;
}

}  // namespace

void CheckDecisions() {
  const std::string* lastBase = nullptr;
  for (DecisionRecord& decided : Review.Decisions) {
    if (BreakTaken()) return;
    if (!decided.Written) continue;
    const std::string lead = "Message " + std::to_string(decided.Shown) + " of " + decided.BaseName + ": ";
    int64_t index = decided.Index;
    const bool sameBase = lastBase != nullptr && *lastBase == decided.Files.HeaderPath;
    lastBase = &decided.Files.HeaderPath;
    switch (FindDecided(decided, index, sameBase)) {
      case Found::Holds:
        Count(decided);
        decided.Found = DecisionFound::Holds;
        decided.Index = index;
        break;
      case Found::Waits: {
        // Undone by the board: the message still waits as it was offered.
        const WriteBackResult again = WriteBack(decided.Files, index, decided.What, WaitForOtherProgram);
        if (again.Written && again.Outcome != Landed::Failed) {
          Count(decided);
          Review.DecisionLines.push_back(lead + "written again by the board; applied again");
          decided.Found = DecisionFound::AppliedAgain;
          decided.Index = again.Index;
        } else {
          Review.DecisionLines.push_back(lead + "written again by the board; could not be applied again");
          decided.Found = DecisionFound::NotAppliedAgain;
        }
        break;
      }
      case Found::Gone:
        Review.DecisionLines.push_back(lead + "changed on the board after the decision; not applied again");
        decided.Found = DecisionFound::Changed;
        break;
      case Found::Failed:
        // Counted as the write-back left it, having read the byte back
        // after its sync (the log tells it saved).
        Count(decided);  // the last state known
        Review.DecisionLines.push_back(lead + "could not be checked on disk");
        decided.Found = DecisionFound::Unchecked;
        break;
    }
  }
  ShowStandingNote();
}

}  // namespace quor
