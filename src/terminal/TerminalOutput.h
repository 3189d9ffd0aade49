// Until every half includes FrontEnd.h itself.
#pragma once
#include "terminal/FrontEnd.h"

namespace quor {

// The same as TerminalPresent, gathered but not yet sent: the close adds the
// terminal's reset.
void GatherPresent(const ScreenCells& screen);

}  // namespace quor
