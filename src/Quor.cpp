// The program's five steps: console, environment, start-up, scan, closing.
#include "Quor.h"

#include <clocale>

#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/BaseScan.h"
#include "review/ReviewState.h"
#include "review/Startup.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"

namespace quor {

namespace {
constexpr int BreakExitCode = 255;
}  // namespace

int BeginRun(const RunOptions& options) {
  ResetPlatform();
  ResetFiles();
  Files.Ops = options.Ops;
  ResetReview();
  Review.LockWaitMs = options.LockWaitMs;
  Review.LockRetryMs = options.LockRetryMs;

  if (options.Headless) {
    ConsoleSetupHeadless(options.Rows, options.Keys);
    Console.Pending.assign(options.TypedAhead.begin(), options.TypedAhead.end());
  } else {
    std::setlocale(LC_ALL, "");
    if (int refused = ConsoleSetupTerminal(); refused != 0) return refused;
  }
  ResetToolkit(Console.Rows);
  DetectEnvironment();
  ToolkitSetup();
  return 0;
}

int EndRun(int exitCode) {
  ConsoleClose();
  if (Review.TextBuffer != nullptr) Release(Review.TextBuffer);
  Review.TextBuffer = nullptr;
  ToolkitRelease();
  return exitCode;
}

int RunQuor(const std::vector<std::string>& args, const RunOptions& options) {
  if (int refused = BeginRun(options); refused != 0) return refused;
  Review.Args = args;

  if (int failed = Startup(); failed != 0) return EndRun(failed);
  ScanAllBases();
  if (BreakTaken()) return EndRun(BreakExitCode);
  return EndRun(Finish());
}

}  // namespace quor
