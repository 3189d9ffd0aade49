// The shell-out. (First cut: does nothing until the keyboard work lands.)
#include "platform/ShellOut.h"

namespace quor {

void ShellOut() {}

uint16_t SwapSpawn(std::string_view, std::string_view, uint16_t) {
  return 0;
}

}  // namespace quor
