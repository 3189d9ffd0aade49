// The Windows console's input: the control handler for the break keys and
// the console closing, and the wait for input events, whose keys the pure
// decoder turns into Console.Pending.
#include "terminal/FrontEnd.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "terminal/ConsoleState.h"
#include "terminal/KeyDecoderWindows.h"
#include "terminal/TerminalStateWindows.h"

namespace quor {

namespace {

// Set by the control handler (its own thread); the only state outside the aggregates.
volatile LONG BreakSignal = 0;

// The frame interval.
constexpr uint64_t ScanKeyCheckMs = 50;
// How long the program lets the run end by itself once the console closes.
constexpr DWORD CloseGraceMs = 3000;
// A window made smaller reports no event on every console: it is looked at
// this often while the key wait blocks.
constexpr DWORD WindowCheckMs = 250;

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // A child on the console takes its own break keys.
      if (WinConsole.ChildRunning != 0) return TRUE;
      InterlockedExchange(&BreakSignal, 1);
      SetEvent(WinConsole.BreakEvent);
      return TRUE;
    default:
      // The console closes, the user logs off: the run ends as for a break,
      // and the system ends the process once this returns.
      InterlockedExchange(&BreakSignal, 1);
      SetEvent(WinConsole.BreakEvent);
      WaitForSingleObject(WinConsole.ClosedEvent, CloseGraceMs);
      return TRUE;
  }
}

// Everything the console holds now, without waiting. True when the window
// changed size.
bool TakeInput() {
  // The size is looked at before the keys are read, not after: a key is
  // judged by the window it was typed in, even when the window is made
  // large again the moment after the read (a key typed while it was too
  // small is dropped).
  bool resized = FollowWindowSize();
  bool sizeEvent = false;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(WinConsole.In, &waiting)) {
      // No console to read from any more.
      Console.BreakPending = true;
      return resized;
    }
    if (waiting == 0) break;
    INPUT_RECORD events[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(WinConsole.In, events, std::min<DWORD>(waiting, 64), &got) || got == 0) {
      Console.BreakPending = true;
      return resized;
    }
    std::vector<uint8_t> bytes;
    for (DWORD i = 0; i < got; ++i) {
      if (events[i].EventType == WINDOW_BUFFER_SIZE_EVENT) sizeEvent = true;
      if (events[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
      DecodeKeyEvent({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode, key.wVirtualScanCode,
                      static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                     bytes);
    }
    Console.Pending.insert(Console.Pending.end(), bytes.begin(), bytes.end());
  }
  // The event tells only that something changed; the window says what.
  if (sizeEvent && FollowWindowSize()) resized = true;
  return resized;
}

}  // namespace

void InstallBreakSignals() {
  BreakSignal = 0;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

bool TerminalPoll(int timeoutMs) {
  if (KeyOrBreak(BreakSignal != 0)) return true;
  if (!WinConsole.Open) {
    // No console to read from: end as a break rather than wait for nothing.
    Console.BreakPending = true;
    return true;
  }
  if (timeoutMs == 0) {
    // The scan's test runs once per step of its walk: look at the console
    // no more often than a frame is shown (a look costs about a millisecond
    // under wine). A break is still seen at once (KeyOrBreak).
    if (!KeyCheckDue(ScanKeyCheckMs)) return false;
    TakeInput();
    return KeyOrBreak(BreakSignal != 0);
  }
  const uint64_t start = SystemClockMs();
  if (TakeInput() || KeyOrBreak(BreakSignal != 0)) return KeyOrBreak(BreakSignal != 0);
  for (;;) {
    DWORD slice = WindowCheckMs;
    if (timeoutMs > 0) {
      const uint64_t spent = SystemClockMs() - start;
      if (spent >= static_cast<uint64_t>(timeoutMs)) break;
      slice = std::min<DWORD>(slice, static_cast<DWORD>(timeoutMs - spent));
    }
    HANDLE waitOn[2] = {WinConsole.In, WinConsole.BreakEvent};
    const DWORD woke = WaitForMultipleObjects(2, waitOn, FALSE, slice);
    if (woke == WAIT_FAILED) {
      Console.BreakPending = true;
      break;
    }
    // Input, or a look at the window's size: a resize ends the wait too, so
    // that the new size is answered before a key.
    if (TakeInput() || KeyOrBreak(BreakSignal != 0)) break;
  }
  return KeyOrBreak(BreakSignal != 0);
}

// Windows XP has no GetTickCount64; the steady clock counts on
// QueryPerformanceCounter, which it has.
uint64_t SystemClockMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace quor
