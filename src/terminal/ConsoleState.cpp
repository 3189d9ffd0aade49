// The console's state: its storage.
#include "terminal/ConsoleState.h"

namespace quor {

ConsoleState Console;

}  // namespace quor
