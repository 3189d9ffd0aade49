// The decisions' log: the lines, and where they go.
#include "review/DecisionLog.h"

#include <string>
#include <string_view>
#include <vector>

#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/Cp437Text.h"
#include "platform/DosPaths.h"
#include "platform/LocalTime.h"
#include "platform/SharedFiles.h"
#include "platform/StandardStreams.h"
#include "platform/SystemWords.h"
#include "review/FailureWords.h"
#include "review/NoteRow.h"
#include "review/ReviewState.h"
#include "view/ColourWriter.h"

namespace quor {

namespace {

constexpr std::string_view BoardLogName = "SYSOP.LOG";
// The board's own name fields: a longer name would only run past what its
// log viewer reads of a line.
constexpr size_t NameMost = 36;

// Where the lines go, or why they can't.
struct LogPlace {
  std::string HostPath;  // empty: nowhere, Refusal tells why
  std::string Refusal;   // "Decisions can't be logged: REASON: PATH", in cells
};

LogPlace Refused(const std::string& reason, const std::string& path) {
  return {.HostPath = {}, .Refusal = PathNote("Decisions can't be logged: " + reason + ": ", path)};
}

// The board's log lies in its logs directory as RENEGADE.DAT names it, and
// nowhere else: no name from the board's other bytes goes into the path,
// and no directory is made where the board has none. A directory stored
// without its separator is still the directory: the name joined to it as
// it stands ("C:\RG\LOGSSYSOP.LOG") would make a file beside it.
LogPlace FindLog() {
  if (Review.Log.Kind == LogKind::File) return {.HostPath = Review.Log.Path, .Refusal = {}};
  std::string dir = LogsDir(Review.HostConfig);
  if (dir.empty()) return Refused("the board names no logs directory", BoardPath(Review.BbsDir, "RENEGADE.DAT"));
  if (dir.back() != '\\' && dir.back() != '/') dir.push_back(dir.find('\\') != std::string::npos ? '\\' : '/');
  const std::string path = BoardPath(dir, BoardLogName);
  const ResolvedPath found = ResolvePath(path);
  if (found.IoResult == IoInvalidDrive) return Refused(UnmappedDriveText(found.Drive), path);
  if (found.IoResult != IoOk) return Refused(FailureReason(IoPathNotFound, 0), found.HostPath);
  return {.HostPath = found.HostPath, .Refusal = {}};
}

AppendRule RuleOf(LogKind kind) {
  return kind == LogKind::Board ? AppendRule::OwnFile : AppendRule::NamedFile;
}

// The first line that can't be written stops the rest: the note says why.
std::string Append(const LogPlace& place, std::string_view line) {
  if (place.HostPath.empty()) return place.Refusal;
  const IoStatus status = AppendToFile(place.HostPath, line, RuleOf(Review.Log.Kind));
  if (status.Result == IoOk) return {};
  return PathNote("Decisions can't be logged: " + FailureReason(status.Result, status.SysError) + ": ",
                  place.HostPath);
}

// Board text for a line of the board's log. Whatever would end or break
// the line (CR, LF, ^Z, any control character) is a space. Its colour
// codes are removed, since the board's viewer would act on them where the
// header panel shows them as characters: a subject could recolour the rest
// of the line, take the colour of Quor's own words or hide words in black.
// Removed again where taking one out made another ("|0|011").
std::string LogText(std::string text, size_t most = 255) {
  for (char& c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  for (;;) {
    std::string plain = WithoutColourCodes(text);
    if (plain.size() == text.size()) return plain.substr(0, most);
    text = std::move(plain);
  }
}

// The system's words in the board's code page: a board's log is CP437.
std::string BoardWords(const std::string& utf8) {
  return LogText(Cp437FromUtf8(utf8));
}

std::string WhatWasDone(const Decision& decision) {
  const bool validated = (decision.Toggled & StatusUnv) != 0 && (decision.FlagsLeft & StatusUnv) == 0;
  const bool del = (decision.Toggled & StatusDel) != 0;
  const std::string deleted = (decision.FlagsLeft & StatusDel) != 0 ? "deleted" : "undeleted";
  if (validated && del) return "validated and " + deleted;
  return validated ? "validated" : deleted;
}

// What became of a decision, for the two forms: the board line's end and
// the plain line's outcome.
struct Told {
  std::string BoardEnd;
  std::string Plain;
};

// Why nothing of a decision reached the disk.
std::string UnsavedWords(const DecisionRecord& decided) {
  if (decided.Outcome == Landed::Gone) return "the message changed on the board";
  if (decided.Outcome == Landed::Failed) return FailureReason(decided.Io.Result, decided.Io.SysError);
  return "the wait for another program given up";
}

Told WhatBecameOf(const DecisionRecord& decided) {
  if (!decided.Written) {
    const std::string why = UnsavedWords(decided);
    return {.BoardEnd = ", could not be saved: " + why, .Plain = "not saved: " + why};
  }
  const std::string number = std::to_string(decided.Index + 1);
  switch (decided.Found) {
    case DecisionFound::AppliedAgain:
      return {.BoardEnd = ", applied again after the board wrote the message again",
              .Plain = "saved again after the board wrote the message again"};
    case DecisionFound::NotAppliedAgain:
      return {.BoardEnd = ", could not be saved: the board wrote the message again",
              .Plain = "not saved: the board wrote the message again"};
    case DecisionFound::Changed:
      return {.BoardEnd = ", since changed on the board", .Plain = "saved, since changed on the board"};
    case DecisionFound::Unchecked:
      return {.BoardEnd = ", could not be checked on disk", .Plain = "saved, could not be checked on disk"};
    case DecisionFound::NotLooked:
    case DecisionFound::Holds: break;
  }
  Told told{.BoardEnd = "", .Plain = "saved"};
  if (decided.Index + 1 != decided.Shown) {
    told = {.BoardEnd = ", applied to message " + number + " after the board moved it",
            .Plain = "saved to message " + number + " after the board moved it"};
  }
  if (!decided.Counted) {
    told.BoardEnd += ", written while the board packed the base: may be lost";
    told.Plain += ", written while the board packed the base: may be lost";
  }
  return told;
}

// "   ^5Quor^1: validated "Subject" by From Name in ^5General Chat^1": the
// board's own line form, three spaces, the text, ^1, CR LF.
std::string BoardLine(const std::string& text) {
  return "   ^5Quor^1: " + text + "^1\r\n";
}

std::string BoardDecisionLine(const DecisionRecord& decided) {
  const MessageIdentity& message = decided.What.Identity;
  const std::string end = WhatBecameOf(decided).BoardEnd;
  return BoardLine(WhatWasDone(decided.What) + " \"" + LogText(message.Subject) + "\" by " +
                   LogText(message.FromName, NameMost) + " in ^5" + LogText(decided.BaseName) +
                   (end.empty() ? "" : "^1" + BoardWords(end)));
}

// Plain lines read as --list's fields do: the locale's text, a tab between.
std::string Plain(const std::string& cp437, bool utf8) {
  return PlainText(WithoutColourCodes(cp437), utf8);
}

std::string PlainDecisionLine(const DecisionRecord& decided, bool utf8) {
  const MessageIdentity& message = decided.What.Identity;
  return LocalTimeText(decided.MadeAt) + "\t" + Plain(decided.BaseName, utf8) + "\t" + std::to_string(decided.Shown) +
         "\t" + Plain(message.FromName, utf8) + "\t" + Plain(message.Subject, utf8) + "\t" +
         WhatWasDone(decided.What) + "\t" + PrintableUtf8(WhatBecameOf(decided).Plain) +
         std::string(HostWords().LineEnd);
}

std::string ClosingCounts(const ScanOutcome& scan, bool broken) {
  const ScanTally& tally = Review.Tally;
  std::string text = broken ? "review ended by a break"
                     : scan.Failure.IoResult != 0 ? "review stopped by error " + std::to_string(scan.Failure.IoResult)
                                                  : "review ended";
  text += ": offered " + std::to_string(tally.Offered);
  // Before the check at the end nothing is counted as holding.
  if (!broken) text += ", validated " + std::to_string(tally.Validated) + ", deleted " + std::to_string(tally.Deleted);
  if (tally.SkippedLocked > 0) text += ", skipped " + std::to_string(tally.SkippedLocked) + " locked by another program";
  return text;
}

}  // namespace

void CheckDecisionLog() {
  if (Review.Log.Kind == LogKind::None) return;
  Review.LogNote = Append(FindLog(), "");
  ShowStandingNote();
}

void WriteDecisionLog(const ScanOutcome& scan, bool broken) {
  if (Review.Log.Kind == LogKind::None) return;
  const bool board = Review.Log.Kind == LogKind::Board;
  const bool utf8 = !board && PlainTextIsUtf8();
  std::vector<std::string> lines;
  for (const DecisionRecord& decided : Review.Decisions) {
    lines.push_back(board ? BoardDecisionLine(decided) : PlainDecisionLine(decided, utf8));
  }
  const std::string counts = ClosingCounts(scan, broken);
  lines.push_back(board ? BoardLine(counts) : LocalTimeText(SecondsNow()) + "\t" + counts + std::string(HostWords().LineEnd));
  const LogPlace place = FindLog();
  Review.LogNote.clear();
  for (const std::string& line : lines) {
    Review.LogNote = Append(place, line);
    if (!Review.LogNote.empty()) break;
  }
}

}  // namespace quor
