// What only the Linux front end's output has beyond FrontEnd.h's surface.
#pragma once

#include "terminal/ConsoleState.h"

namespace quor {

// TerminalPresent's frame, gathered but not yet sent: the close adds the
// terminal's reset to it, for one write.
void GatherPresent(const ScreenCells& screen);

}  // namespace quor
