// The front end's input: the break signals (or the console's break events)
// and the wait for input, which decodes what arrived into Console.Pending.
#pragma once
#include <cstdint>

namespace quor {

// Waits up to timeoutMs (-1: no limit) for input or a signal, decodes what
// arrived into Console.Pending, and sets Console.BreakPending on a break
// signal or a hang-up; a resize sets Console.SizeChanged. Returns true when
// a key or a break is pending.
bool TerminalPoll(int timeoutMs);

// Installs the handlers of the break (on Linux SIGINT, SIGQUIT, SIGTERM and
// SIGHUP); must run before the terminal is set up (ncurses keeps handlers
// that are already set).
void InstallBreakSignals();

// Milliseconds of the system's steady clock. Read for every block and every
// base: a coarse clock of the last tick (a few ms) is fine enough for frames
// of 50 ms and key tests every 2.
uint64_t SystemClockMs();

}  // namespace quor
