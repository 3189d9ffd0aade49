// The program entry's steps, callable in-process: a test runs the whole
// program against the headless console, as often as it likes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SharedFiles.h"
#include "review/ReviewState.h"

namespace quor {

struct RunOptions {
  bool Headless = false;
  uint8_t Rows = 25;               // headless screen rows
  std::vector<uint8_t> Keys;       // headless key script, console form
  std::vector<uint8_t> TypedAhead; // headless: keys already typed at the start
  // How long to wait for another process to let go of a header record, and
  // how often to look again (tests shorten them).
  uint32_t LockWaitMs = DefaultLockWaitMs;
  uint32_t LockRetryMs = DefaultLockRetryMs;
  // How long a file missing or shorter than before is given before it is
  // looked at again.
  uint32_t SettleMs = DefaultSettleMs;
  // Where the text for standard output and standard error goes; null: the
  // process's own.
  std::string* Out = nullptr;
  std::string* Err = nullptr;
  // The shared-file layer's system calls for this run (tests make one
  // fail); null: the system's own.
  const FileSystemCalls* Calls = nullptr;
  // Headless: the console's clock in milliseconds (a test's, so that what
  // depends on time is the same in every run); null: the system's.
  uint64_t (*Clock)() = nullptr;
  // False: directories are followed by their times alone, without the
  // system's watches (a test of many short runs: letting go of the watches
  // costs each run some 15 ms of the kernel's).
  bool WatchDirectories = true;
  // The process ends with this run (the program's entry): what the system
  // still has to do to let go of the run's watches is not waited for.
  bool ProcessEnds = false;
};

// Runs the program with `args` (the program name excluded): the review, or
// one of the options that need no terminal. Returns its exit code.
int RunQuor(const std::vector<std::string>& args, const RunOptions& options);

// The entry's first two steps, for programs that draw through the toolkit
// themselves: every aggregate reset, the console set up, the environment
// detected and the toolkit set up. 0, or the console's refusal.
int BeginRun(const RunOptions& options);
// Leaves the console and releases the run's blocks, so that nothing of this
// run is left over for the next; returns exitCode.
int EndRun(int exitCode);

}  // namespace quor
