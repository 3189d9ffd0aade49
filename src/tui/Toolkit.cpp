// The toolkit's shared state: its storage, its reset and its set-up.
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

void ToolkitSetup(const EnvironmentRecord& found) {
  Toolkit.ShellHotKeyEnabled = true;
  Toolkit.ShellHotKey = AltJKey;
  for (uint8_t n = 0; n < 10; ++n) Toolkit.CaretPalette[n] = n;
  Toolkit.Monochrome = found.Monochrome;
  Toolkit.FieldFillColour = 0x07;
  Toolkit.ScreenWindow = {1, 1, found.ScreenRows, ScreenColumns};
  Toolkit.ScreenRows = static_cast<uint8_t>(Toolkit.ScreenWindow.Bottom - Toolkit.ScreenWindow.Top + 1);
  // The cell array is the screen: it holds exactly ScreenRows rows.
  Toolkit.VideoMemory.resize(static_cast<size_t>(Toolkit.ScreenRows) * ScreenColumns * 2, 0);
  Toolkit.CurrentAttr = Toolkit.Monochrome ? 0x07 : 0x0F;
  Toolkit.Cursor = CursorLook::Normal;
  Toolkit.CursorCol = 1;
  Toolkit.CursorRow = 1;
  Toolkit.SharedScreenImage = static_cast<ScreenImage*>(Allocate(sizeof(ScreenImage)));
}

void ToolkitRelease() {
  Release(Toolkit.SharedScreenImage);
  Toolkit.SharedScreenImage = nullptr;
}

}  // namespace quor
