// The terminal front end: what each system's half provides to the console
// layer (TerminalLinux.cpp, TerminalOutputLinux.cpp, InputWaitLinux.cpp,
// ShellHandOverLinux.cpp, and their Windows twins), and what the two halves
// share (FrontEnd.cpp): the line that refuses a console, the break and key
// checks, the wish for no colours. Only Console.cpp calls the halves.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "terminal/ConsoleState.h"

namespace quor {

// Set-up and close.
// Refuses (false, one line on standard error) a non-terminal or one smaller
// than 80x24; else sets the terminal up and sets Console.Rows, Columns,
// Lines and Monochrome.
bool TerminalOpen();
// Shows the screen as it stands last and leaves it on the terminal, the
// cursor shown where the screen has it.
void TerminalClose(const ScreenCells& screen);

// Output: the cells it is handed and the cursor, only the rows that changed;
// the size notice.
// Sends the rows that changed since the last present (every row after a
// resize, or whenever the terminal's content is unknown), and the cursor, in
// one write with whatever else was gathered for it; nothing while a notice
// stands in for them, and nothing at all for a screen shown already.
void TerminalPresent(const ScreenCells& screen);
// Clears the terminal and shows the line alone, the cursor hidden.
void TerminalShowNotice(const ConsoleText& line);
// Sends every cell again, clipped to the terminal's present size; ends a notice.
void TerminalRepaintAll(const ScreenCells& screen);

// Input: the break signals (or the console's break events) and the wait for
// input, which decodes what arrived into Console.Pending.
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

// The terminal handed to a child program in its normal modes and taken back.
// The child's screen: cleared in the terminal's own colours, the prompt's
// lines on it and the cursor where the screen has it.
void TerminalShellBegin(const ScreenCells& screen, std::span<const ConsoleText> prompt);
// The program's modes back; the next present repaints everything.
void TerminalShellEnd();

// Shared by both halves (FrontEnd.cpp).
// "quor: " and the reason on standard error; false, for the set-up to return.
bool RefuseConsole(std::string_view reason);
// A terminal (or console: `what`) smaller than 80x24.
bool RefuseSize(std::string_view what, int cols, int rows);
// A break the system signalled (`signalled`) becomes the pending break.
// True when a break is pending.
bool TakeBreak(bool signalled);
// True when a key or a break is pending.
bool KeyOrBreak(bool signalled);
// The scan's key test runs once per step of its walk over the headers and
// often in waits: the terminal is looked at at most every `intervalMs`
// (each front end's own), by the system's clock. True when it is time to
// look (and the time is noted).
bool KeyCheckDue(uint64_t intervalMs);
// NO_COLOR set and not empty: the screen is shown without colours.
bool NoColourAsked();

}  // namespace quor
