// quor --pending: how many messages wait in each base, found by reading the
// board as the review reads it, with nothing drawn and nothing written.
#pragma once
#include <string>
#include <vector>

#include "platform/SharedFiles.h"

namespace quor {

struct PendingReport {
  int ExitCode;     // 0 when a message waits, 1 when none; else the review's code
  std::string Out;  // for standard output: a line per base with waiting messages, then the total
  std::string Err;  // for standard error: one line naming what failed, or empty
};

// `args`: the board directory alone. `calls`: the system calls of the run's
// file access (tests make one fail); null: the system's own.
PendingReport CountPending(const std::vector<std::string>& args, const FileSystemCalls* calls = nullptr);

}  // namespace quor
