// Every file call of a clean review failed in turn, once and then for good,
// as a failing disk would: whatever fails, no byte of the board changes but
// a decided status byte, no handle stays open, and the closing screen counts
// what the disk holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Quor.h"
#include "hostdata/MessageStore.h"
#include "support/BoardWriter.h"
#include "support/FaultCalls.h"
#include "support/ReviewFixtures.h"
#include "support/ScreenText.h"

namespace quor::test {
namespace {

using BoardFiles = std::map<std::string, std::vector<uint8_t>>;

// Two bases, four messages waiting: one text shown, one validated, one
// deleted, one passed by, one validated in the second base.
constexpr std::string_view SweepKeys = "S\x1b" "VC" "DC" "C" "VC";

struct SweptRun {
  int Exit = 0;
  BoardFiles Before;
  BoardFiles After;
  std::string Tally;  // the closing screen's row 10
  FaultCount Count;
};

// Every file under the board's directory, by its path below it.
BoardFiles FilesBelow(const std::string& root) {
  BoardFiles files;
  for (auto& [path, bytes] : EveryFile(root)) files[path.substr(root.size())] = std::move(bytes);
  return files;
}

SweptRun RunSwept(const FaultPlan& plan) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("a1", StatusUnv), Header("a2", 0), Header("a3", StatusUnv)}),
                  Base("Two", "TWO", {Header("b1", StatusUnv), Header("b2", StatusUnv)})};
  const BoardPaths paths = WriteBoard(dir.Path, layout);
  SweptRun run;
  run.Before = FilesBelow(dir.Path);
  RunOptions options = HeadlessRun(SweepKeys, 50);
  options.Calls = SweepCalls(plan);
  options.WatchDirectories = false;
  // A file that reads short is looked at again after a moment: a short one.
  options.SettleMs = 1;
  run.Exit = RunQuor({paths.BoardDir}, options);
  run.Count = SweepCount();
  run.After = FilesBelow(dir.Path);
  run.Tally = Trimmed(RowText(10));
  return run;
}

bool IsHeaderFile(const std::string& path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".HDR") == 0;
}

// What the disk holds decided by the run: messages validated and deleted.
std::pair<unsigned, unsigned> DecidedOnDisk(const SweptRun& run) {
  unsigned validated = 0, deleted = 0;
  for (const auto& [path, before] : run.Before) {
    const auto after = run.After.find(path);
    if (!IsHeaderFile(path) || after == run.After.end()) continue;
    for (size_t at = StatusAt; at < before.size() && at < after->second.size(); at += HeaderBytes) {
      const uint8_t was = before[at], is = after->second[at];
      if ((was & StatusUnv) != 0 && (is & StatusUnv) == 0) ++validated;
      if ((was & StatusDel) == 0 && (is & StatusDel) != 0) ++deleted;
    }
  }
  return {validated, deleted};
}

// The status bytes the clean run changed, each with its value after it.
struct DecidedByte {
  std::string Path;
  size_t At;
  uint8_t Value;
};
std::vector<DecidedByte> DecidedBytes(const SweptRun& clean) {
  std::vector<DecidedByte> decided;
  for (const auto& [path, before] : clean.Before) {
    const std::vector<uint8_t>& after = clean.After.at(path);
    for (size_t at = 0; at < before.size() && at < after.size(); ++at) {
      if (after[at] != before[at]) decided.push_back({path, at, after[at]});
    }
  }
  return decided;
}

// What a failure may leave: each byte as it was, or a status byte as the
// clean run decided it; every handle let go; the closing count as on disk.
// A run that ends as the clean one did (or whose fault could do no harm)
// leaves exactly what the clean run left.
testing::AssertionResult Sound(const SweptRun& run, const SweptRun& clean, bool harmless) {
  if (!run.Count.StillOpen.empty() || run.Count.Opened != run.Count.Closed) {
    return testing::AssertionFailure() << run.Count.Opened << " handles opened, " << run.Count.Closed << " closed";
  }
  BoardFiles decided = run.Before;
  for (const DecidedByte& byte : DecidedBytes(clean)) decided.at(byte.Path).at(byte.At) = byte.Value;
  if (run.After.size() != run.Before.size()) return testing::AssertionFailure() << "a file made or removed";
  for (const auto& [path, before] : run.Before) {
    const auto after = run.After.find(path);
    if (after == run.After.end()) return testing::AssertionFailure() << path << " gone";
    const std::vector<uint8_t>& is = after->second;
    if (is.size() != before.size()) return testing::AssertionFailure() << path << " changed its size";
    for (size_t at = 0; at < is.size(); ++at) {
      if (is[at] != before[at] && is[at] != decided.at(path)[at]) {
        return testing::AssertionFailure() << path << " byte " << at << " is " << int(is[at]);
      }
    }
  }
  unsigned offered = 0, validated = 0, deleted = 0;
  const auto [onDiskValidated, onDiskDeleted] = DecidedOnDisk(run);
  if (std::sscanf(run.Tally.c_str(), "Offered %u, validated %u, deleted %u.", &offered, &validated, &deleted) == 3) {
    if (validated != onDiskValidated || deleted != onDiskDeleted) {
      return testing::AssertionFailure() << "\"" << run.Tally << "\" with " << onDiskValidated << " validated and "
                                         << onDiskDeleted << " deleted on disk";
    }
  } else if (onDiskValidated + onDiskDeleted != 0 || run.Exit == 0) {
    // Stopped before the review (a start-up failure): nothing decided.
    return testing::AssertionFailure() << "no closing count (\"" << run.Tally << "\"), exit " << run.Exit;
  }
  if ((harmless || run.Exit == 0) && (run.After != decided || run.Tally != clean.Tally || run.Exit != clean.Exit)) {
    return testing::AssertionFailure() << "exit " << run.Exit << ", \"" << run.Tally
                                       << "\": not what the clean run did";
  }
  return testing::AssertionSuccess();
}

SweptRun CleanRun() {
  SweptRun clean = RunSwept({});
  EXPECT_EQ(clean.Exit, 0);
  EXPECT_EQ(clean.Tally, "Offered 4, validated 2, deleted 1.");
  EXPECT_TRUE(Sound(clean, clean, true));
  const std::vector<DecidedByte> decided = DecidedBytes(clean);
  EXPECT_EQ(decided.size(), 3u);
  for (const DecidedByte& byte : decided) {
    EXPECT_TRUE(IsHeaderFile(byte.Path) && byte.At % HeaderBytes == StatusAt) << byte.Path << " byte " << byte.At;
  }
  return clean;
}

// Every call of the clean run failed in turn, in each way the system's calls
// can fail; after a handful of unsound runs the rest would tell no more.
void Sweep(bool forGood) {
  const SweptRun clean = CleanRun();
  ASSERT_GT(clean.Count.Calls, 0u);
  int unsound = 0;
  for (const FaultKindInfo& kind : SystemFaultKinds()) {
    for (uint64_t n = 1; n <= clean.Count.Calls && unsound < 5; ++n) {
      const SweptRun run = RunSwept({n, forGood, kind.Kind});
      SCOPED_TRACE(std::string(kind.Name) + " from call " + std::to_string(n) + " (" + run.Count.FirstFailed +
                   ") of " + std::to_string(clean.Count.Calls));
      const testing::AssertionResult sound = Sound(run, clean, forGood ? kind.HarmlessForGood : kind.HarmlessOnce);
      EXPECT_TRUE(sound);
      if (!sound) ++unsound;
    }
  }
}

TEST(FaultSweep, EachCallFailedOnceLeavesTheBoardSound) {
  Sweep(false);
}

TEST(FaultSweep, EveryCallFailedFromEachOnLeavesTheBoardSound) {
  Sweep(true);
}

}  // namespace
}  // namespace quor::test
