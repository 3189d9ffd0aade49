// A second walk over the bases: the same files, paths, drive mapping and
// access as the review's scan, counting the headers it would offer.
#include "review/PendingCount.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "hostdata/HeaderBlocks.h"
#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/Cp437Text.h"
#include "platform/DosPaths.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/FailureWords.h"
#include "review/ReviewState.h"
#include "review/Startup.h"
#include "review/WriteBack.h"
#include "tui/Strings.h"
#include "view/ColourWriter.h"

namespace quor {

namespace {

constexpr int NoneWaitingExitCode = 1;

// The wait for another program without a screen: bounded as the review's,
// told by nothing.
WaitTurn QuietWait(WaitCause cause, int64_t, bool first) {
  const auto now = [] {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  };
  if (first) Review.WaitStartMs = now();
  if (cause != WaitCause::Settle && now() - Review.WaitStartMs >= Review.LockWaitMs) return WaitTurn::Over;
  std::this_thread::sleep_for(
      std::chrono::milliseconds(cause == WaitCause::Settle ? Review.SettleMs : std::max<uint32_t>(Review.LockRetryMs, 1)));
  return WaitTurn::Again;
}

// The step that failed, and the path as the program built it.
struct CountFailure {
  IoStatus Status = IoSuccess;
  std::string Path;
};

std::string FailureLine(const CountFailure& failure) {
  const IoStatus& status = failure.Status;
  std::string line = "unable to read " + PrintableUtf8(failure.Path);
  const std::string hostPath = ResolvePath(failure.Path).HostPath;
  if (!hostPath.empty() && hostPath != failure.Path) line += " (" + PrintableUtf8(hostPath) + ")";
  line += ": " + FailureReason(status.Result, status.SysError) + " (error " + IntToStr(status.Result) + ")";
  if (status.Drive != 0) line += "; " + UnmappedDriveText(status.Drive);
  return line;
}

// A board text as a field of a line: colour codes removed as the board
// shows it, no tab or line's end left in it.
std::string Field(const std::string& cp437, bool utf8) {
  return PlainText(WithoutColourCodes(cp437), utf8);
}

// What waits in one base: how many, and for a list the lines.
struct BaseWaiting {
  uint64_t Count = 0;
  std::string Lines;
};

// The headers of one base whose UNV bit is set. A base whose header file
// was never made, or whose stem names no file of the board's, is empty.
// `notes` gains the line the review would show for such a base's decisions.
CountFailure WalkBase(const MessageBaseRecord& base, const PendingAsk& ask, BaseWaiting& waiting, std::string& notes) {
  waiting = BaseWaiting{};
  const std::string path = BaseFilePath(Review.HostConfig, base, ".HDR");
  if (path.empty()) return {};

  DosFile file;
  // The header file renamed away with the pack's copies beside it: the base
  // is being packed, not empty; it is counted once the pack is over.
  WaitTurn end = WaitTurn::Again;
  const IoStatus opened =
      OpenHeaderFile(file, FilesOfBase(Review.HostConfig, base), HeaderSize, OpenFor::Reading, 0, false, QuietWait, end);
  if (opened.Result == IoFileNotFound) return {};
  if (opened.Result != IoOk) return {.Status = opened, .Path = path};
  // Walked as the scan walks it: what the review would offer is counted.
  HeaderBlocks& blocks = Review.ReadAhead;
  StartHeaderBlocks(blocks, 0);
  // A listed message's number, and its line after the base's count.
  std::vector<std::pair<int64_t, std::string>> listed;
  for (;;) {
    const HeaderStep step = NextHeaders(blocks, file, true);
    if (step.End) break;
    if (step.Status.Result != IoOk) {
      CloseFile(file);
      return {.Status = step.Status, .Path = path};
    }
    if (!step.Offer || !HeaderLockable(step.Index)) continue;
    ++waiting.Count;
    if (ask.Form != PendingForm::List) continue;
    MessageHeader header{};
    std::copy_n(blocks.Buffer.data() + static_cast<size_t>(step.Index - blocks.First) * HeaderSize, HeaderSize,
                header.Bytes.data());
    listed.emplace_back(step.Index + 1, "\t" + PostDateText(PDate(header)) + "\t" + Field(FromName(header), ask.Utf8) +
                                            "\t" + Field(ToName(header), ask.Utf8) + "\t" +
                                            Field(Subject(header), ask.Utf8) + "\n");
  }
  // The count the panel would show: the records in the file as walked.
  const std::string lead = Field(BaseName(base), ask.Utf8) + "\t";
  const std::string count = "\t" + std::to_string(FileSizeRecords(file));
  for (const auto& [number, rest] : listed) waiting.Lines += lead + std::to_string(number) + count + rest;
  CloseFile(file);
  std::string hostPath;
  const std::string refusal = waiting.Count > 0 ? SaveRefusal(path, hostPath) : std::string();
  if (!refusal.empty()) notes += "quor: " + refusal + PrintableUtf8(hostPath) + "\n";
  return {};
}

CountFailure WalkAllBases(const PendingAsk& ask, std::string& out, uint64_t& total, std::string& notes) {
  const std::string path = BaseListPath(Review.HostConfig);
  BaseListWalk list;
  const IoStatus opened = StartBaseList(list, Review.HostConfig);
  if (opened.Result != IoOk) return {.Status = opened, .Path = path};
  CountFailure failure;
  for (;;) {
    bool found = false;
    const IoStatus read = NextBase(list, Review.HostConfig, Review.CurrentBase, found);
    if (read.Result != IoOk) {
      failure = {read, path};
      break;
    }
    if (!found) break;
    BaseWaiting waiting;
    failure = WalkBase(Review.CurrentBase, ask, waiting, notes);
    if (failure.Status.Result != IoOk) break;
    total += waiting.Count;
    if (ask.Form == PendingForm::List) {
      out += waiting.Lines;
    } else if (waiting.Count > 0) {
      out += std::to_string(waiting.Count) + "\t" + Field(BaseName(Review.CurrentBase), ask.Utf8) + "\n";
    }
  }
  CloseFile(list.File);
  return failure;
}

// `notes`: what standard error tells before the failure.
PendingReport Failed(const CountFailure& failure, const std::string& notes) {
  return {.ExitCode = failure.Status.Result, .Out = "", .Err = notes + "quor: " + FailureLine(failure) + "\n"};
}

}  // namespace

PendingReport ReportPending(const std::vector<std::string>& args, const PendingAsk& ask) {
  ResetPlatform();
  ResetFiles();
  Files.Calls = ask.Calls;
  ResetReview();
  Review.Args = args;

  if (UsageCause cause = CheckBoardArgument(); cause != UsageCause::None) {
    return {.ExitCode = AbortExitCode, .Out = "", .Err = "quor: " + UsageCauseLine(cause) + "\n"};
  }
  // The review does not start without its colour scheme: no count either.
  const BoardConfigRead read = ReadBoardConfig();
  // A drive setting passed over is told as the review tells it; the counts
  // and the exit code stay as they are.
  std::string notes;
  for (const std::string& note : Review.DriveNotes) notes += "quor: " + PrintableUtf8(note) + "\n";
  if (read.Status.Result != IoOk) return Failed({.Status = read.Status, .Path = read.Path}, notes);

  PendingReport report{.ExitCode = NoneWaitingExitCode, .Out = "", .Err = notes};
  uint64_t total = 0;
  if (CountFailure failure = WalkAllBases(ask, report.Out, total, report.Err); failure.Status.Result != IoOk) {
    return Failed(failure, report.Err);
  }
  report.Out += "total " + std::to_string(total) + "\n";
  if (total > 0) report.ExitCode = 0;
  return report;
}

}  // namespace quor
