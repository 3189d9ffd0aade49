// The terminal handed to a child program in its normal modes and taken back.
#pragma once
#include <span>

#include "terminal/Console.h"

namespace quor {

// The child's screen: cleared in the terminal's own colours, the prompt's
// lines on it and the cursor where the screen has it.
void TerminalShellBegin(const ScreenCells& screen, std::span<const ConsoleText> prompt);
// The program's modes back; the next present repaints everything.
void TerminalShellEnd();

}  // namespace quor
