// The toolkit's shared state: the screen, its cursor and window, the current
// attribute, the caret palette, the key last read and what start-up detected.
// One aggregate, zeroed at the start of every run, so a test can run twice.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Environment.h"
#include "terminal/Console.h"

namespace quor {

// An image holds every row of the tallest screen, so that nothing drawn
// over a tall screen is left behind, plus one byte never used.
constexpr int ImageBytes = MaxScreenRows * ScreenColumns * 2 + 1;

using ScreenImage = std::array<uint8_t, ImageBytes>;

// Key codes acted on, as LastKey holds them: ordinary keys are their
// character codes, extended keys 300 + their PC scan code.
constexpr uint16_t EnterKey = 13;
constexpr uint16_t EscKey = 27;
constexpr uint16_t AltJKey = 336;

struct ScreenWindowRecord {
  uint8_t Top, Left, Bottom, Right;  // 1-based
};

struct ToolkitState {
  // What start-up found and fixed.
  bool Monochrome;  // the screen is shown without colours
  ScreenWindowRecord ScreenWindow;
  uint8_t ScreenRows;
  uint16_t ShellHotKey;
  bool ShellHotKeyEnabled;
  uint8_t FieldFillColour;
  std::array<uint8_t, 10> CaretPalette;
  uint8_t CurrentAttr;
  ScreenImage* SharedScreenImage;

  // The text video memory: ScreenRows rows of 80 cells, two bytes a cell
  // (character, attribute).
  std::vector<uint8_t> VideoMemory;

  // The cursor.
  CursorLook Cursor;
  uint8_t CursorCol, CursorRow;  // 1-based

  uint16_t LastKey;
  // Drawn before a break's mark, so that the screen left in the terminal
  // says what is so (the panel's flags as they are on disk); null: nothing.
  void (*BeforeBreakMark)();
};

extern ToolkitState Toolkit;

// Zeroes the whole state and sizes the video memory for `rows` rows.
void ResetToolkit(uint8_t rows);
// The set-up from what start-up detected: colours or none, the screen size, the
// shell hot key, the caret palette, the attribute, the cursor and
// SharedScreenImage. Draws nothing.
void ToolkitSetup(const EnvironmentRecord& found);
// Releases what ToolkitSetup allocated, at the very end of the run.
void ToolkitRelease();

}  // namespace quor
