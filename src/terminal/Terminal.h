// The terminal front end's set-up and close (ncursesw). Only Console.cpp
// calls these.
#pragma once

#include "terminal/Console.h"

namespace quor {

// Refuses (false, one line on standard error) a non-terminal or one smaller
// than 80x24; else sets the terminal up and sets Console.Rows, Columns,
// Lines and Monochrome.
bool TerminalOpen();
// Shows the screen as it stands last and leaves it on the terminal, the
// cursor shown where the screen has it.
void TerminalClose(const ScreenCells& screen);

}  // namespace quor
