// The console layer: dispatches to the headless or the terminal front end.
#include "terminal/Console.h"

#include <chrono>

#include "terminal/InputWait.h"
#include "terminal/ShellHandOver.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalOutput.h"

namespace quor {

ConsoleState Console;

namespace {

// During long work the terminal catches up at most this often.
constexpr uint64_t FrameIntervalMs = 50;
// After a wait, work of this many steps (the scan's blocks of some 400
// headers each) is long however fast the machine: its screen is shown then,
// the progress line with it, rather than only when the next wait comes.
constexpr uint32_t LongWorkSteps = 16;

bool Terminal() {
  return Console.Kind == ConsoleKind::Terminal;
}

// Headless, the script is what the operator types when asked: a key moves
// from it only when the program waits for one, so the scan's key test sees
// just what was put in Pending beforehand (typed ahead).
void HeadlessTakeScriptKey() {
  if (Console.ScriptPos >= Console.Script.size()) {
    // A wait that would never end: the run ends as Ctrl-Break would.
    Console.BreakPending = true;
    return;
  }
  const uint8_t code = Console.Script[Console.ScriptPos++];
  Console.Pending.push_back(code);
  if (code == 0 && Console.ScriptPos < Console.Script.size()) {
    Console.Pending.push_back(Console.Script[Console.ScriptPos++]);
  }
}

// The program waited (for a key, or for a child program) until now.
void NoteWaitEnded() {
  Console.LastWaitMs = ConsoleClockMs();
  Console.ShownSinceWait = false;
  Console.StepsSinceWait = 0;
}

}  // namespace

void ConsoleSetupHeadless(uint8_t rows, std::vector<uint8_t> script) {
  Console = ConsoleState{};
  Console.Kind = ConsoleKind::Headless;
  Console.Script = std::move(script);
  Console.Rows = rows;
  Console.Columns = ScreenColumns;
  Console.Lines = rows;
}

bool ConsoleSetupTerminal() {
  Console = ConsoleState{};
  Console.Kind = ConsoleKind::Terminal;
  return TerminalOpen();
}

bool ConsoleKeyWaiting() {
  if (Console.BreakPending) return true;
  if (!Console.Pending.empty()) return true;
  if (!Terminal()) return false;
  return TerminalPoll(0);
}

void ConsoleIdle(const ScreenCells& screen) {
  if (ConsoleKeyWaiting()) return;
  ConsolePresent(screen);
  if (Terminal()) {
    TerminalPoll(-1);
  } else {
    HeadlessTakeScriptKey();
  }
  NoteWaitEnded();
}

uint8_t ConsoleReadKey() {
  if (!Console.Pending.empty()) {
    uint8_t key = Console.Pending.front();
    Console.Pending.pop_front();
    return key;
  }
  return 0;
}

void ConsoleTakeBreak() {
  Console.BreakTaken = true;
}

void ConsoleShowNotice(const ConsoleText& line) {
  Console.NoticeShown = true;
  if (Terminal()) TerminalShowNotice(line);
}

void ConsoleHideNotice(const ScreenCells& screen) {
  Console.NoticeShown = false;
  if (Terminal()) TerminalRepaintAll(screen);
}

void ConsoleDropKeys() {
  Console.Pending.clear();
}

void ConsolePresent(const ScreenCells& screen) {
  Console.LastPresentMs = ConsoleClockMs();
  Console.ShownSinceWait = true;
  if (Terminal()) TerminalPresent(screen);
}

void ConsolePresentSoon(const ScreenCells& screen) {
  const uint64_t now = ConsoleClockMs();
  if (Console.ShownSinceWait) {
    if (now - Console.LastPresentMs >= FrameIntervalMs) ConsolePresent(screen);
    return;
  }
  // Counted from the wait: the screens a key passes through on its way to
  // the next wait (the menu erased, the fields blanked, the searching
  // marker before an offer found at once) are not sent, only the one that
  // wait shows.
  ++Console.StepsSinceWait;
  if (Console.StepsSinceWait >= LongWorkSteps || now - Console.LastWaitMs >= FrameIntervalMs) ConsolePresent(screen);
}

void ConsoleShellBegin(const ScreenCells& screen, std::span<const ConsoleText> prompt) {
  // Keys that came in with the hot key were typed for the interpreter; they
  // cannot be handed to it, and after it ends they must not act on the
  // program's screen (a "d" meant for the prompt would toggle Deleted).
  Console.Pending.clear();
  Console.LastPresentMs = ConsoleClockMs();
  if (Terminal()) TerminalShellBegin(screen, prompt);
}

void ConsoleShellEnd() {
  if (Terminal()) TerminalShellEnd();
  NoteWaitEnded();
}

void ConsoleClose(const ScreenCells& screen) {
  // The front end shows the last screen itself, in one write with what it
  // leaves the terminal in.
  Console.LastPresentMs = ConsoleClockMs();
  if (Terminal()) TerminalClose(screen);
}

uint64_t ConsoleClockMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace quor
