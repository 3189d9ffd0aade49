// The program's five steps: console, environment, start-up, scan, closing.
#include "Quor.h"

#include <string_view>

#include "CommandLine.h"

#include "platform/DosPaths.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "platform/StandardStreams.h"
#include "review/BaseScan.h"
#include "review/DecisionCheck.h"
#include "review/DecisionLog.h"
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
StreamWrite Emit(std::string* capture, StandardStream stream, std::string_view text) {
  if (capture == nullptr) return WriteStandardStream(stream, text);
  capture->append(text);
  return StreamWrite::Whole;
}

// What is printed for a script must not be lost without a word: a count
// that could not be written is no count. A reader that went away (a pipe
// into `head` or `true`) is the shell's quiet end, as for any other tool.
int PrintOut(const RunOptions& options, std::string_view text, int exitCode) {
  switch (Emit(options.Out, StandardStream::Out, text)) {
    case StreamWrite::Whole: return exitCode;
    case StreamWrite::ReaderGone: return ClosedPipeExitCode;
    case StreamWrite::Failed: break;
  }
  Emit(options.Err, StandardStream::Err, "quor: unable to write to standard output\n");
  return AbortExitCode;
}

}  // namespace

int BeginRun(const RunOptions& options) {
  ResetPlatform();
  ResetFiles();
  Files.Calls = options.Calls;
  Paths.HandOverWatches = options.ProcessEnds;
  Paths.WatchListings = options.WatchDirectories;
  ResetReview();
  Review.LockWaitMs = options.LockWaitMs;
  Review.LockRetryMs = options.LockRetryMs;
  Review.SettleMs = options.SettleMs;

  if (options.Headless) {
    ConsoleSetupHeadless(options.Rows, options.Keys, options.Clock);
    Console.Pending.assign(options.TypedAhead.begin(), options.TypedAhead.end());
  } else {
    SetLocaleFromEnvironment();
    if (!ConsoleSetupTerminal()) return AbortExitCode;
  }
  ResetToolkit(Console.Rows);
  ToolkitSetup(DetectEnvironment());
  return 0;
}

int EndRun(int exitCode) {
  ConsoleClose(ScreenView());
  ForgetListings(Paths.HandOverWatches);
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
      Emit(options.Err, StandardStream::Err, BadOptionText(command));
      return AbortExitCode;
    case CommandKind::Pending:
    case CommandKind::List: {
      const PendingReport report =
          ReportPending(command.Args, {.Form = command.Kind == CommandKind::List ? PendingForm::List : PendingForm::Counts,
                                       .Utf8 = PlainTextIsUtf8(),
                                       .Calls = options.Calls});
      ForgetListings(options.ProcessEnds);
      Emit(options.Err, StandardStream::Err, report.Err);
      return PrintOut(options, report.Out, report.ExitCode);
    }
    case CommandKind::Review: break;
  }

  if (int refused = BeginRun(options); refused != 0) return refused;
  Review.Args = command.Args;
  Review.Log = {.Kind = command.Log, .Path = command.LogFile};

  if (int failed = Startup(); failed != 0) {
    EndRun(failed);
    // After the console is left, so that the line follows the last screen.
    if (!Review.ErrorLine.empty()) Emit(options.Err, StandardStream::Err, "quor: " + Review.ErrorLine + "\n");
    return failed;
  }
  const ScanOutcome scan = ScanAllBases();
  // The decisions written before a break are logged all the same.
  if (scan.End == ScanEnd::Broken) {
    WriteDecisionLog(scan, true);
    return EndRun(AbortExitCode);
  }
  CheckDecisions();
  WriteDecisionLog(scan, BreakTaken());
  if (BreakTaken()) return EndRun(AbortExitCode);
  const int exitCode = EndRun(Finish(scan));
  // Decisions the closing screen had no room to name.
  if (!Review.ErrorLine.empty()) Emit(options.Err, StandardStream::Err, "quor: " + Review.ErrorLine + "\n");
  return exitCode;
}

}  // namespace quor
