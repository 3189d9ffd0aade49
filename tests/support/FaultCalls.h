// The shared-file layer's call table for a fault sweep: every call of a run
// counted, and the calls a plan names failed as a failing disk would (the
// N-th once, or every one from the N-th on); handles given and let go are
// counted, so that one left open shows. Each system's half defines it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SharedFiles.h"

namespace quor::test {

enum class FaultKind : uint8_t {
  Error,        // the call fails with an I/O error of the system's
  Interrupted,  // a signal came before the call did anything (EINTR)
  Short,        // a read or write moves half of what was asked
};

// What a system's calls can show, and whether a run whose calls failed so
// must end as if nothing had come: once, and for good.
struct FaultKindInfo {
  FaultKind Kind;
  const char* Name;
  bool HarmlessOnce;
  bool HarmlessForGood;
};
std::vector<FaultKindInfo> SystemFaultKinds();

struct FaultPlan {
  uint64_t FailAt = 0;   // the call (from 1) that fails; 0: none
  bool ForGood = false;  // every call from FailAt on fails
  FaultKind Kind = FaultKind::Error;
};

struct FaultCount {
  uint64_t Calls = 0;   // every call made through the table
  // Each call's name, in order; a log's opens, writes and closes named
  // "... to append".
  std::vector<std::string> Names;
  uint64_t Failed = 0;  // of them, those the plan failed
  std::string FirstFailed;  // the name of the first call failed
  uint64_t Opened = 0;  // handles the system gave
  uint64_t Closed = 0;  // of them, let go again
  std::vector<int64_t> StillOpen;
};

// Counts a call by its name and tells whether the plan fails it. A short
// transfer only fails calls that move bytes, and one byte can't be halved.
bool PlanFails(const FaultPlan& plan, FaultCount& count, std::string name, bool transfer, size_t bytes);

// Arms the table with a plan, the count from zero; the table to hand a run.
const FileSystemCalls* SweepCalls(const FaultPlan& plan);
const FaultCount& SweepCount();

}  // namespace quor::test
