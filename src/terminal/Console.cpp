// The console layer: dispatches to the headless or the terminal front end.
#include "terminal/Console.h"

#include "terminal/FrontEnd.h"

namespace quor {

namespace {

// During long work the terminal catches up at most this often.
constexpr uint64_t FrameIntervalMs = 50;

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
}

}  // namespace

void ConsoleSetupHeadless(uint8_t rows, std::vector<uint8_t> script, uint64_t (*clock)()) {
  Console = ConsoleState{};
  Console.Kind = ConsoleKind::Headless;
  Console.Clock = clock;
  Console.Script = std::move(script);
  Console.Rows = rows;
  Console.Columns = ScreenColumns;
  Console.Lines = rows;
  NoteWaitEnded();  // the start counts as a wait's end
}

bool ConsoleSetupTerminal() {
  Console = ConsoleState{};
  Console.Kind = ConsoleKind::Terminal;
  // What start-up draws is shown with the first screen that waits, or once
  // start-up has lasted a frame interval.
  NoteWaitEnded();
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
  ++Console.Presents;
  if (Terminal()) TerminalPresent(screen);
}

bool ConsoleFrameDue() {
  // Counted by time alone from the last frame the operator saw: the screens
  // a key passes through on its way to the next wait (the menu erased, the
  // fields blanked, the searching marker before an offer found soon) are
  // not sent, however many steps the work between them takes.
  const uint64_t seen = Console.LastPresentMs > Console.LastWaitMs ? Console.LastPresentMs : Console.LastWaitMs;
  return ConsoleClockMs() - seen >= FrameIntervalMs;
}

void ConsolePresentSoon(const ScreenCells& screen) {
  if (ConsoleFrameDue()) ConsolePresent(screen);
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
  if (Console.Clock != nullptr) return Console.Clock();
  return SystemClockMs();
}

}  // namespace quor
