// The terminal front end's output: the cells it is handed and the cursor
// shown through ncurses, only the rows that changed; the size notice.
#pragma once

#include "terminal/Console.h"

namespace quor {

// Sends the rows that changed since the last present (every row after a
// resize, or whenever the terminal's content is unknown), and the cursor, in
// one write with whatever else was gathered for it; nothing while a notice
// stands in for them, and nothing at all for a screen shown already.
void TerminalPresent(const ScreenCells& screen);
// The same, gathered but not yet sent: the close adds the terminal's reset.
void GatherPresent(const ScreenCells& screen);
// Clears the terminal and shows the line alone, the cursor hidden.
void TerminalShowNotice(const ConsoleText& line);
// Sends every cell again, clipped to the terminal's present size; ends a notice.
void TerminalRepaintAll(const ScreenCells& screen);

}  // namespace quor
