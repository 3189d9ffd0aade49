// The terminal's input half. (First cut; the keyboard work replaces it.)
#include "platform/TerminalKeys.h"

#include "platform/Terminal.h"

namespace quor {

void InstallBreakSignals() {}

bool TerminalPoll(int) {
  return false;
}

}  // namespace quor
