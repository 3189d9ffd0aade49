// A second walk over the bases: the same files, paths, drive mapping and
// access as the review's scan, counting the headers it would offer.
#include "review/PendingCount.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

#include "hostdata/HeaderBlocks.h"
#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/Cp437Text.h"
#include "platform/DosPaths.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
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

// The headers of one base whose UNV bit is set. A base whose header file
// was never made, or whose stem names no file of the board's, is empty.
// `notes` gains the line the review would show for such a base's decisions.
CountFailure CountBase(const MessageBaseRecord& base, uint64_t& waiting, std::string& notes) {
  waiting = 0;
  const std::string path = BaseFilePath(Review.HostConfig, base, ".HDR");
  if (path.empty()) return {};

  DosFile file;
  // The header file renamed away with the pack's copies beside it: the base
  // is being packed, not empty; it is counted once the pack is over.
  WaitTurn end = WaitTurn::Again;
  const IoStatus opened =
      OpenHeaderFile(file, FilesOfBase(Review.HostConfig, base), HeaderSize, OpenFor::Reading, 0, false, QuietWait, end);
  if (opened.Result == IoFileNotFound) return {};
  if (opened.Result != IoOk) return {opened, path};
  // Walked as the scan walks it: what the review would offer is counted.
  HeaderBlocks& blocks = Review.ReadAhead;
  StartHeaderBlocks(blocks, 0);
  for (;;) {
    const HeaderStep step = NextHeaders(blocks, file, true);
    if (step.End) break;
    if (step.Status.Result != IoOk) {
      CloseFile(file);
      return {step.Status, path};
    }
    if (step.Offer && HeaderLockable(step.Index)) ++waiting;
  }
  CloseFile(file);
  std::string hostPath;
  const std::string refusal = waiting > 0 ? SaveRefusal(path, hostPath) : std::string();
  if (!refusal.empty()) notes += "quor: " + refusal + PrintableUtf8(hostPath) + "\n";
  return {};
}

struct BaseCount {
  std::string Name;
  uint64_t Waiting;
};

CountFailure CountAllBases(std::vector<BaseCount>& counts, std::string& notes) {
  const std::string path = BaseListPath(Review.HostConfig);
  BaseListWalk list;
  const IoStatus opened = StartBaseList(list, Review.HostConfig);
  if (opened.Result != IoOk) return {opened, path};
  CountFailure failure;
  for (;;) {
    bool found = false;
    const IoStatus read = NextBase(list, Review.HostConfig, Review.CurrentBase, found);
    if (read.Result != IoOk) {
      failure = {read, path};
      break;
    }
    if (!found) break;
    uint64_t waiting = 0;
    failure = CountBase(Review.CurrentBase, waiting, notes);
    if (failure.Status.Result != IoOk) break;
    if (waiting > 0) counts.push_back({BaseName(Review.CurrentBase), waiting});
  }
  CloseFile(list.File);
  return failure;
}

// `notes`: what standard error tells before the failure.
PendingReport Failed(const CountFailure& failure, const std::string& notes) {
  return {failure.Status.Result, "", notes + "quor: " + FailureLine(failure) + "\n"};
}

}  // namespace

PendingReport CountPending(const std::vector<std::string>& args, const FileSystemCalls* calls) {
  ResetPlatform();
  ResetFiles();
  Files.Calls = calls;
  ResetReview();
  Review.Args = args;

  if (UsageCause cause = CheckBoardArgument(); cause != UsageCause::None) {
    return {AbortExitCode, "", "quor: " + UsageCauseLine(cause) + "\n"};
  }
  // The review does not start without its colour scheme: no count either.
  const BoardConfigRead read = ReadBoardConfig();
  // A drive setting passed over is told as the review tells it; the counts
  // and the exit code stay as they are.
  std::string notes;
  for (const std::string& note : Review.DriveNotes) notes += "quor: " + PrintableUtf8(note) + "\n";
  if (read.Status.Result != IoOk) return Failed({read.Status, read.Path}, notes);

  std::vector<BaseCount> counts;
  if (CountFailure failure = CountAllBases(counts, notes); failure.Status.Result != IoOk) return Failed(failure, notes);

  PendingReport report{NoneWaitingExitCode, "", notes};
  uint64_t total = 0;
  for (const BaseCount& base : counts) {
    report.Out += std::to_string(base.Waiting) + "\t" + Utf8FromCp437(WithoutColourCodes(base.Name)) + "\n";
    total += base.Waiting;
  }
  report.Out += "total " + std::to_string(total) + "\n";
  if (total > 0) report.ExitCode = 0;
  return report;
}

}  // namespace quor
