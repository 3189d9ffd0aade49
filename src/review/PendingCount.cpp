// A second walk over the bases: the same files, paths, drive mapping and
// share modes as the review's scan, counting the headers it would offer.
#include "review/PendingCount.h"

#include <cstdint>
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
#include "tui/Strings.h"
#include "view/ColourWriter.h"

namespace quor {

namespace {

constexpr int NoneWaitingExitCode = 1;

// The step that failed: its I/O result and the path as the program built it.
struct CountFailure {
  uint16_t IoResult = IoOk;
  std::string Path;
  int SysError = 0;
};

// Taken right after the failed step, before a close clears the system's error.
CountFailure StepFailed(uint16_t result, const std::string& path) {
  return {result, path, Files.LastErrno};
}

std::string FailureLine(const CountFailure& failure) {
  std::string line = "unable to read " + PrintableUtf8(failure.Path);
  const std::string hostPath = ResolvePath(failure.Path).HostPath;
  if (!hostPath.empty() && hostPath != failure.Path) line += " (" + PrintableUtf8(hostPath) + ")";
  line += ": " + FailureReason(failure.IoResult, failure.SysError) + " (error " + IntToStr(failure.IoResult) + ")";
  if (Files.UnmappedDrive != 0 && DriveOf(failure.Path) == Files.UnmappedDrive) {
    line += "; " + UnmappedDriveText(Files.UnmappedDrive);
  }
  return line;
}

// The headers of one base whose UNV bit is set. A base whose header file
// was never made, or whose stem names no file of the board's, is empty.
CountFailure CountBase(const MessageBaseRecord& base, uint64_t& waiting) {
  waiting = 0;
  const std::string path = BaseFilePath(Review.HostConfig, base, ".HDR");
  if (path.empty()) return {};

  DosFile file;
  SetShareMode(ReadShareMode);
  uint16_t result = OpenFile(file, path, HeaderSize);
  if (result == IoFileNotFound) return {};
  if (result != IoOk) return StepFailed(result, path);
  // Walked as the scan walks it: what the review would offer is counted.
  HeaderBlocks& blocks = Review.ReadAhead;
  StartHeaderBlocks(blocks, 0);
  for (;;) {
    const HeaderStep step = NextHeaders(blocks, file, true);
    if (step.End) break;
    // A record that the file no longer holds whole is no header.
    if (step.IoResult == IoShortRead) continue;
    if (step.IoResult != IoOk) {
      const CountFailure failure = StepFailed(step.IoResult, path);
      CloseFile(file);
      return failure;
    }
    if (step.Offer && HeaderLockable(step.Index)) ++waiting;
  }
  CloseFile(file);
  return {};
}

struct BaseCount {
  std::string Name;
  uint64_t Waiting;
};

CountFailure CountAllBases(std::vector<BaseCount>& counts) {
  const std::string path = BaseListPath(Review.HostConfig);
  DosFile list;
  uint16_t result = OpenBaseList(list, Review.HostConfig);
  if (result != IoOk) return StepFailed(result, path);
  CountFailure failure;
  for (;;) {
    result = ReadBaseRecord(list, Review.CurrentBase);
    if (result == IoShortRead) break;
    if (result != IoOk) {
      failure = StepFailed(result, path);
      break;
    }
    uint64_t waiting = 0;
    failure = CountBase(Review.CurrentBase, waiting);
    if (failure.IoResult != IoOk) break;
    if (waiting > 0) counts.push_back({BaseName(Review.CurrentBase), waiting});
  }
  CloseFile(list);
  return failure;
}

// `notes`: what standard error tells before the failure.
PendingReport Failed(const CountFailure& failure, const std::string& notes) {
  return {failure.IoResult, "", notes + "quor: " + FailureLine(failure) + "\n"};
}

}  // namespace

PendingReport CountPending(const std::vector<std::string>& args, const FileOps& ops) {
  ResetPlatform();
  ResetFiles();
  Files.Ops = ops;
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
  if (read.IoResult != IoOk) return Failed(StepFailed(read.IoResult, read.Path), notes);

  std::vector<BaseCount> counts;
  if (CountFailure failure = CountAllBases(counts); failure.IoResult != IoOk) return Failed(failure, notes);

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
