// The program's five steps: console, environment, start-up, scan, closing.
#include "Quor.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <string_view>

#include "CommandLine.h"

#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/BaseScan.h"
#include "review/PendingCount.h"
#include "review/ReviewState.h"
#include "review/Startup.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

// Text for one of the process's streams, or for the test that runs it.
// False when the stream would not take it all.
bool Emit(std::string* capture, int fd, std::string_view text) {
  if (capture != nullptr) {
    capture->append(text);
    return true;
  }
  // A reader that went away must not end the run by a signal, without a
  // word: the write fails with EPIPE instead, and the exit code says so.
  sigset_t brokenPipe, before;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
  bool whole = true;
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = false;
      if (n < 0 && errno == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now{};
        sigtimedwait(&brokenPipe, nullptr, &now);
      }
      break;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return whole;
}

// What is printed for a script must not be lost without a word: a count
// that could not be written is no count.
int PrintOut(const RunOptions& options, std::string_view text, int exitCode) {
  if (Emit(options.Out, STDOUT_FILENO, text)) return exitCode;
  Emit(options.Err, STDERR_FILENO, "quor: unable to write to standard output\n");
  return AbortExitCode;
}

}  // namespace

int BeginRun(const RunOptions& options) {
  ResetPlatform();
  ResetFiles();
  Files.Calls = options.Calls;
  ResetReview();
  Review.LockWaitMs = options.LockWaitMs;
  Review.LockRetryMs = options.LockRetryMs;

  if (options.Headless) {
    ConsoleSetupHeadless(options.Rows, options.Keys);
    Console.Pending.assign(options.TypedAhead.begin(), options.TypedAhead.end());
  } else {
    std::setlocale(LC_ALL, "");
    if (!ConsoleSetupTerminal()) return AbortExitCode;
  }
  ResetToolkit(Console.Rows);
  ToolkitSetup(DetectEnvironment());
  return 0;
}

int EndRun(int exitCode) {
  ConsoleClose(ScreenView());
  if (Review.TextBuffer != nullptr) Release(Review.TextBuffer);
  Review.TextBuffer = nullptr;
  ToolkitRelease();
  return exitCode;
}

int RunQuor(const std::vector<std::string>& args, const RunOptions& options) {
  const CommandLine command = ParseCommandLine(args);
  switch (command.Kind) {
    case CommandKind::Help: return PrintOut(options, HelpText(), 0);
    case CommandKind::Version: return PrintOut(options, std::string(ProgramVersion) + "\n", 0);
    case CommandKind::BadOption:
      Emit(options.Err, STDERR_FILENO, BadOptionText(command.BadOption));
      return AbortExitCode;
    case CommandKind::Pending: {
      const PendingReport report = CountPending(command.Args, options.Calls);
      Emit(options.Err, STDERR_FILENO, report.Err);
      return PrintOut(options, report.Out, report.ExitCode);
    }
    case CommandKind::Review: break;
  }

  if (int refused = BeginRun(options); refused != 0) return refused;
  Review.Args = command.Args;

  if (int failed = Startup(); failed != 0) {
    EndRun(failed);
    // After the console is left, so that the line follows the last screen.
    if (!Review.ErrorLine.empty()) Emit(options.Err, STDERR_FILENO, "quor: " + Review.ErrorLine + "\n");
    return failed;
  }
  ScanAllBases();
  if (BreakTaken()) return EndRun(AbortExitCode);
  return EndRun(Finish());
}

}  // namespace quor
