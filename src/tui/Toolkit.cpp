// Storage of the toolkit's shared state.
#include "tui/Toolkit.h"

namespace quor {

ToolkitState Toolkit;

void ResetToolkit(uint8_t rows) {
  Toolkit = ToolkitState{};
  Toolkit.ScreenRows = rows;
  Toolkit.ScreenWindow = {1, 1, rows, ScreenColumns};
  Toolkit.VideoMemory.assign(static_cast<std::size_t>(rows) * ScreenColumns * 2, 0);
}

}  // namespace quor
