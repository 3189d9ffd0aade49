// The terminal front end of the console layer (ncursesw). Only Console.cpp
// and the terminal's input half call these.
#pragma once
#include <cstdint>
#include <span>

#include "terminal/Console.h"

namespace quor {

// Refuses (false, one line on standard error) a non-terminal or one smaller
// than 80x24; else sets the terminal up and sets Console.Rows and
// Console.Monochrome.
bool TerminalOpen();
// Sends the cells that changed since the last present, and the cursor;
// nothing while a notice stands in for them.
void TerminalPresent();
// Clears the terminal and shows the line alone, the cursor hidden.
void TerminalShowNotice(const ConsoleText& line);
// Sends every cell again, clipped to the terminal's present size (after a
// resize, or whenever the terminal's content is unknown); ends a notice.
void TerminalRepaintAll();
// Waits up to timeoutMs (-1: no limit) for input or a signal, decodes what
// arrived into Console.Pending, and sets Console.BreakPending on a break
// signal or a hang-up. Returns true when a key or a break is pending.
bool TerminalPoll(int timeoutMs);
void TerminalShellBegin(std::span<const ConsoleText> prompt, uint8_t col, uint8_t row);
void TerminalShellEnd();
void TerminalClose();

}  // namespace quor
