// Storage of the toolkit's shared state.
#include "tui/Toolkit.h"

#include "platform/Environment.h"

namespace quor {

ToolkitState Toolkit;

void ResetToolkit(uint8_t rows) {
  // A block left by a run that did not release it would be lost with the
  // pointer: give it back before the state is zeroed.
  if (Toolkit.SharedScreenImage != nullptr) Release(Toolkit.SharedScreenImage);
  Toolkit = ToolkitState{};
  Toolkit.ScreenRows = rows;
  Toolkit.ScreenWindow = {1, 1, rows, ScreenColumns};
  Toolkit.VideoMemory.assign(static_cast<std::size_t>(rows) * ScreenColumns * 2, 0);
}

}  // namespace quor
