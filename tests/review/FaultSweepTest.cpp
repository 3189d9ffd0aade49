// Every file call of a clean review failed in turn, once and then for good,
// as a failing disk would: whatever fails, no byte of the board changes but
// a decided status byte, no handle stays open, and the closing screen counts
// what the disk holds.
#include <gtest/gtest.h>

#include <algorithm>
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

// Two bases, four messages waiting: the first's text shown and the message
// validated, the next deleted, one passed by, the last validated.
constexpr std::string_view SweepKeys = "S\x1b" "VC" "DC" "C" "VC";
// With --log, the board's log as its nodes left it.
constexpr std::string_view NodesLine = "   ^3Node 1 up^1\r\n";

struct SweptRun {
  int Exit = 0;
  BoardFiles Before;
  BoardFiles After;
  std::string Tally;  // the closing screen's row 10
  FaultCount Count;
  std::string Log;    // with --log, the board's log, as its path below the board's directory
  std::string LogNote;  // row 9
};

// Every file under the board's directory, by its path below it.
BoardFiles FilesBelow(const std::string& root) {
  BoardFiles files;
  for (auto& [path, bytes] : EveryFile(root)) files[path.substr(root.size())] = std::move(bytes);
  return files;
}

SweptRun RunSwept(const FaultPlan& plan, bool logged) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("a1", StatusUnv), Header("a2", 0), Header("a3", StatusUnv)}),
                  Base("Two", "TWO", {Header("b1", StatusUnv), Header("b2", StatusUnv)})};
  if (logged) layout.LogsSubdir = "LOGS";
  const BoardPaths paths = WriteBoard(dir.Path, layout);
  SweptRun run;
  if (logged) {
    EXPECT_TRUE(WriteFileBytes(paths.LogFile, NodesLine));
    run.Log = FileKey(paths.LogFile).substr(dir.Path.size());
  }
  run.Before = FilesBelow(dir.Path);
  RunOptions options = HeadlessRun(SweepKeys, 50);
  options.Calls = SweepCalls(plan);
  options.WatchDirectories = false;
  // A file that reads short is looked at again after a moment: a short one.
  options.SettleMs = 1;
  run.Exit = RunQuor(logged ? std::vector<std::string>{"--log", paths.BoardDir}
                            : std::vector<std::string>{paths.BoardDir},
                     options);
  run.Count = SweepCount();
  run.After = FilesBelow(dir.Path);
  run.Tally = Trimmed(RowText(10));
  run.LogNote = Trimmed(RowText(9));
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
    if (path == clean.Log) continue;
    const std::vector<uint8_t>& after = clean.After.at(path);
    for (size_t at = 0; at < before.size() && at < after.size(); ++at) {
      if (after[at] != before[at]) decided.push_back({path, at, after[at]});
    }
  }
  return decided;
}

// The board's log: its nodes' line kept, then whole lines of Quor's only (a
// line is appended whole or not at all), the last one's counts, where it
// came, those of the closing screen.
testing::AssertionResult LogSound(const SweptRun& run, unsigned offered, unsigned validated, unsigned deleted) {
  const std::vector<uint8_t>& bytes = run.After.at(run.Log);
  const std::string log(bytes.begin(), bytes.end());
  if (log.compare(0, NodesLine.size(), NodesLine) != 0) return testing::AssertionFailure() << "the nodes' line lost";
  const std::string lead = "   ^5Quor^1: ", end = "^1\r\n";
  const std::string ended = "review ended: offered " + std::to_string(offered) + ", validated " +
                            std::to_string(validated) + ", deleted " + std::to_string(deleted);
  for (size_t at = NodesLine.size(); at < log.size();) {
    const size_t next = log.find(end, at);
    const std::string line = log.substr(at, next == std::string::npos ? std::string::npos : next + end.size() - at);
    if (next == std::string::npos || line.compare(0, lead.size(), lead) != 0 || line.find('\n') != line.size() - 1) {
      return testing::AssertionFailure() << "a line cut in the log: \"" << line << "\"";
    }
    at = next + end.size();
    if (line.find("review ended") != std::string::npos && (at != log.size() || line != lead + ended + end)) {
      return testing::AssertionFailure() << "the log's last line \"" << line << "\" against \"" << run.Tally << "\"";
    }
  }
  return testing::AssertionSuccess();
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
    if (path == run.Log) continue;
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
  if (!run.Log.empty()) {
    if (testing::AssertionResult log = LogSound(run, offered, validated, deleted); !log) return log;
    decided.at(run.Log) = run.After.at(run.Log);
    const bool whole = run.After.at(run.Log) == clean.After.at(clean.Log);
    if (harmless && !whole) return testing::AssertionFailure() << "the log is not the clean run's";
    // The closing screen says so where lines are missing.
    if (!whole && !run.Tally.empty() && run.LogNote.rfind("Decisions can't be logged: ", 0) != 0) {
      return testing::AssertionFailure() << "lines missing from the log, row 9 \"" << run.LogNote << "\"";
    }
  }
  if ((harmless || run.Exit == 0) && (run.After != decided || run.Tally != clean.Tally || run.Exit != clean.Exit)) {
    return testing::AssertionFailure() << "exit " << run.Exit << ", \"" << run.Tally
                                       << "\": not what the clean run did";
  }
  return testing::AssertionSuccess();
}

SweptRun CleanRun(bool logged) {
  SweptRun clean = RunSwept({}, logged);
  EXPECT_EQ(clean.Exit, 0);
  EXPECT_EQ(clean.Tally, "Offered 4, validated 2, deleted 1.");
  EXPECT_TRUE(Sound(clean, clean, true));
  const std::vector<DecidedByte> decided = DecidedBytes(clean);
  EXPECT_EQ(decided.size(), 3u);
  for (const DecidedByte& byte : decided) {
    EXPECT_TRUE(IsHeaderFile(byte.Path) && byte.At % HeaderBytes == StatusAt) << byte.Path << " byte " << byte.At;
  }
  if (logged) {
    const std::vector<uint8_t>& log = clean.After.at(clean.Log);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << std::string(log.begin(), log.end());
  }
  return clean;
}

// Every call of the clean run failed in turn, in each way the system's calls
// can fail; with --log, each of the log's calls (the rest fail as without
// it). After a handful of unsound runs the rest would tell no more.
void Sweep(bool forGood) {
  for (const bool logged : {false, true}) {
    SCOPED_TRACE(logged ? "with --log" : "without --log");
    const SweptRun clean = CleanRun(logged);
    ASSERT_GT(clean.Count.Calls, 0u);
    int unsound = 0;
    for (const FaultKindInfo& kind : SystemFaultKinds()) {
      for (uint64_t n = 1; n <= clean.Count.Calls && unsound < 5; ++n) {
        if (logged && clean.Count.Names[n - 1].find("to append") == std::string::npos) continue;
        const SweptRun run = RunSwept({n, forGood, kind.Kind}, logged);
        SCOPED_TRACE(std::string(kind.Name) + " from call " + std::to_string(n) + " (" + run.Count.FirstFailed +
                     ") of " + std::to_string(clean.Count.Calls));
        const testing::AssertionResult sound =
            Sound(run, clean, forGood ? kind.HarmlessForGood : kind.HarmlessOnce);
        EXPECT_TRUE(sound);
        if (!sound) ++unsound;
      }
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
