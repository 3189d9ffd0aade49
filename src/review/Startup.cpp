// Start-up and closing. (First cut; the start-up work replaces it.)
#include "review/Startup.h"

#include "tui/Strings.h"
#include "tui/Video.h"

namespace quor {

int Startup() {
  CursorOff();
  ClearScreen();
  WriteAt(1, 1, 15, Centre("Quor 1.01", 80));
  return 0;
}

int Finish() {
  CursorOn();
  ClearScreen();
  WriteAt(1, 1, 15, Centre("Quor 1.01", 80));
  SetCursorPos(1, 20);
  return 0;
}

}  // namespace quor
