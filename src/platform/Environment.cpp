// Start-up environment detection and the toolkit's set-up.
#include "platform/Environment.h"

#include <cstdlib>

#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

PlatformState Platform;

namespace {
constexpr uint16_t ColourSegment = 0xB800;
constexpr uint16_t MonoSegment = 0xB000;
constexpr size_t SwapDirsKept = 127;
constexpr uint8_t RowsWhenUnreported = 25;
}  // namespace

void ResetPlatform() {
  Platform = PlatformState{};
  Platform.AllocationsLeft = -1;
}

void DetectEnvironment() {
  Toolkit.ShellHotKeyEnabled = true;
  Toolkit.ShellHotKey = 336;
  Toolkit.MultitaskerKind = 0;
  for (uint8_t n = 0; n < 10; ++n) Toolkit.CaretPalette[n] = n;
  // A terminal without colours plays the part of the monochrome adapter.
  Toolkit.VideoSegment = Console.Monochrome ? MonoSegment : ColourSegment;
  Toolkit.FieldFillColour = 0x07;
  Toolkit.ActivePage = 0;
  // No DESQview and no Windows host here: the key wait blocks in the
  // operating system instead of giving up time slices.
  Toolkit.IdleCall = {false, 0, 0};
  const uint8_t rows = Console.Rows != 0 ? Console.Rows : RowsWhenUnreported;
  Toolkit.ScreenWindow = {1, 1, rows, ScreenColumns};
  Toolkit.ScreenRows = static_cast<uint8_t>(Toolkit.ScreenWindow.Bottom - Toolkit.ScreenWindow.Top + 1);
  // The cell array is the screen: it holds exactly ScreenRows rows.
  Toolkit.VideoMemory.resize(static_cast<size_t>(Toolkit.ScreenRows) * ScreenColumns * 2, 0);
}

void ToolkitSetup() {
  SwapSpawnInit(".\\", 255, 30, 0);
  Toolkit.CurrentAttr = Toolkit.VideoSegment == ColourSegment ? 0x0F : 0x07;
  CursorOn();
  SetCursorPos(1, 1);
  Toolkit.SharedScreenImage = static_cast<ScreenImage*>(Allocate(sizeof(ScreenImage)));
}

void ToolkitRelease() {
  Release(Toolkit.SharedScreenImage);
  Toolkit.SharedScreenImage = nullptr;
}

void* Allocate(size_t bytes) {
  if (Platform.AllocationsLeft == 0) return nullptr;
  if (Platform.AllocationsLeft > 0) --Platform.AllocationsLeft;
  return std::calloc(1, bytes);
}

void Release(void* block) {
  std::free(block);
}

void SwapSpawnInit(std::string_view swapDirs, uint8_t swapKinds, uint16_t minResident,
                   uint16_t stackSize) {
  Platform.SwapSpawn.SwapDirs = std::string(swapDirs.substr(0, SwapDirsKept));
  Platform.SwapSpawn.SwapKinds = swapKinds;
  Platform.SwapSpawn.MinResident = minResident;
  Platform.SwapSpawn.StackSize = stackSize;
}

}  // namespace quor
