// A second walk over the bases: the same files, paths, drive mapping and
// share modes as the review's scan, counting the headers it would offer.
#include "review/PendingCount.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

constexpr int UsageExitCode = 255;
constexpr int NoneWaitingExitCode = 1;
constexpr size_t RecordsPerRead = 200;

// The step that failed: its I/O result and the path as the program built it.
struct CountFailure {
  uint16_t IoResult = IoOk;
  std::string Path;
};

std::string FailureLine(const CountFailure& failure) {
  std::string line = "unable to read " + PrintableUtf8(failure.Path);
  const std::string hostPath = ResolvePath(failure.Path).HostPath;
  if (!hostPath.empty() && hostPath != failure.Path) line += " (" + PrintableUtf8(hostPath) + ")";
  line += ": error " + IntToStr(failure.IoResult);
  if (Files.UnmappedDrive != 0 && DriveOf(failure.Path) == Files.UnmappedDrive) {
    const std::string letter(1, Files.UnmappedDrive);
    line += "; drive " + letter + ": is not mapped: set QUOR_DRIVE_" + letter + " to its Linux directory";
  }
  return line;
}

// The headers of one base whose UNV bit is set. A base whose header file
// was never made, or whose stem names no file of the board's, is empty.
CountFailure CountBase(const MessageBaseRecord& base, uint64_t& waiting) {
  waiting = 0;
  const std::string stem = BaseFile(base);
  if (!IsPlainStem(stem)) return {};
  const std::string stemPath = MsgDir(Review.HostConfig) + stem;
  const std::string path = BoardPath(stemPath, ".HDR");
  // Cut to a path string's length it would name another file.
  if (path.size() < stemPath.size() + 4) return {IoPathNotFound, path};

  DosFile file;
  SetShareMode(ReadShareMode);
  uint16_t result = OpenFile(file, path, HeaderSize);
  if (result == IoFileNotFound) return {};
  if (result != IoOk) return {result, path};
  std::vector<uint8_t> block(RecordsPerRead * HeaderSize);
  MessageHeader header{};
  for (;;) {
    size_t got = 0;
    result = ReadBlock(file, block.data(), block.size(), got);
    if (result != IoOk) break;
    // Bytes after the last whole record are no header.
    for (size_t at = 0; at + HeaderSize <= got; at += HeaderSize) {
      std::memcpy(header.Bytes.data(), block.data() + at, HeaderSize);
      if ((StatusFlags(header) & StatusUnv) != 0) ++waiting;
    }
    if (got < block.size()) break;
  }
  CloseFile(file);
  if (result != IoOk) return {result, path};
  return {};
}

struct BaseCount {
  std::string Name;
  uint64_t Waiting;
};

CountFailure CountAllBases(std::vector<BaseCount>& counts) {
  const std::string path = BoardPath(DataDir(Review.HostConfig), "MBASES.DAT");
  DosFile list;
  SetShareMode(ReadShareMode);
  uint16_t result = OpenFile(list, path, static_cast<uint32_t>(BaseRecordSize(Review.HostConfig.Generation)));
  if (result != IoOk) return {result, path};
  CountFailure failure;
  for (;;) {
    Review.CurrentBase.Bytes.assign(list.RecordSize, 0);
    result = ReadRecord(list, Review.CurrentBase.Bytes.data());
    // Trailing bytes that do not fill a record are the end of the list.
    if (result == IoShortRead) break;
    if (result != IoOk) {
      failure = {result, path};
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

PendingReport Failed(const CountFailure& failure) {
  return {failure.IoResult, "", "quor: " + FailureLine(failure) + "\n"};
}

}  // namespace

PendingReport CountPending(const std::vector<std::string>& args) {
  ResetPlatform();
  ResetFiles();
  ResetReview();
  Review.Args = args;

  if (UsageCause cause = CheckBoardArgument(); cause != UsageCause::None) {
    return {UsageExitCode, "", "quor: " + UsageCauseLine(cause) + "\n"};
  }
  const std::string configPath = BoardPath(Review.BbsDir, "RENEGADE.DAT");
  uint16_t result = ReadHostConfig(configPath, Review.HostConfig);
  if (result != IoOk) return Failed({result, configPath});

  InferDrives();
  Files.UnmappedDrive = 0;
  // The review does not start without its colour scheme: no count either.
  const std::string schemePath = BoardPath(DataDir(Review.HostConfig), "SCHEME.DAT");
  result = ReadColourScheme(schemePath, Review.ColourScheme);
  if (result != IoOk) return Failed({result, schemePath});

  std::vector<BaseCount> counts;
  if (CountFailure failure = CountAllBases(counts); failure.IoResult != IoOk) return Failed(failure);

  PendingReport report{NoneWaitingExitCode, "", ""};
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
