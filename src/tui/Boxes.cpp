// Boxes, bars and labels.
#include "tui/Boxes.h"

#include <algorithm>
#include <string>

#include "tui/Strings.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

// Draws text-mode decorations as runs of cells at absolute columns and rows, with one WriteAt for
// each run of a single attribute. Text is cut before its size is used to place what follows it.
// Positions are narrowed to uint8_t and not clipped to the screen here, so callers pass figures
// that fit. DrawBox also changes shared Toolkit state, the current attribute and the cursor, and
// leaves both changed.
std::string_view Prefix(std::string_view s, size_t n) {
  return s.substr(0, std::min(s.size(), n));
}

// A plain sum with no shift: the background comes already in its place in the attribute byte, so
// 15 on 16 gives 31.
uint8_t Sum(uint8_t colour, uint8_t background) {
  return static_cast<uint8_t>(colour + background);
}

constexpr char TopLeft = static_cast<char>(218), TopRight = static_cast<char>(191),
               BottomLeft = static_cast<char>(192), BottomRight = static_cast<char>(217),
               Horizontal = static_cast<char>(196), Vertical = static_cast<char>(179);

}  // namespace

void DrawBox(uint8_t col, uint8_t row, uint8_t width, uint8_t height, uint8_t lightColour,
             uint8_t darkColour, uint8_t background, bool framed, uint8_t inset, uint8_t shadow,
             std::string_view title, uint8_t titleColour) {
  const uint8_t light = Sum(lightColour, background);
  const uint8_t dark = Sum(darkColour, background);
  title = Prefix(title, 80);

  // Set before the clearing, and not put back afterwards.
  Toolkit.CurrentAttr = light;
  ClearWindow(col, row, static_cast<uint8_t>(col + width - 1), static_cast<uint8_t>(row + height - 1));
  SetCursorPos(Toolkit.ScreenWindow.Left, Toolkit.ScreenWindow.Top);

  // The full area is cleared by now; only the frame, shadow and title move in. Column 10 with
  // width 20 clears 10 to 29, frames 11 to 28 and puts the shadow columns at 30 and 31.
  if (inset == 1) {
    col = static_cast<uint8_t>(col + 1);
    width = static_cast<uint8_t>(width - 2);
  }
  const uint8_t lastCol = static_cast<uint8_t>(col + width - 1);
  const uint8_t lastRow = static_cast<uint8_t>(row + height - 1);

  if (framed) {
    // A framed box needs a width of at least 2 here, since the subtraction wraps below that.
    const uint8_t inner = static_cast<uint8_t>(width - 2);
    // The view points into a temporary string that lives only until this call ends, so it must not
    // be kept in a variable.
    WriteAt(col, row, dark, Prefix(std::string(1, TopLeft) + RepeatToWidth({&Horizontal, 1}, inner), 80));
    WriteAt(lastCol, row, light, {&TopRight, 1});
    WriteAt(col, lastRow, dark, {&BottomLeft, 1});
    WriteAt(static_cast<uint8_t>(col + 1), lastRow, light,
            Prefix(RepeatToWidth({&Horizontal, 1}, inner) + BottomRight, 80));
    DrawColumn(col, static_cast<uint8_t>(row + 1), static_cast<uint8_t>(height - 2), dark, Vertical);
    DrawColumn(lastCol, static_cast<uint8_t>(row + 1), static_cast<uint8_t>(height - 2), light, Vertical);
  }

  // The shadow is itself the character to draw; 0 means none.
  if (shadow != 0) {
    const char ch = static_cast<char>(shadow);
    WriteAt(static_cast<uint8_t>(col + 2), static_cast<uint8_t>(row + height), ShadowAttr,
            RepeatToWidth({&ch, 1}, width));
    DrawColumn(static_cast<uint8_t>(col + width + 1), static_cast<uint8_t>(row + 1), height, ShadowAttr, ch);
    DrawColumn(static_cast<uint8_t>(col + width + 2), static_cast<uint8_t>(row + 1), height, ShadowAttr, ch);
  }

  // Comes after the frame because it overwrites part of the top border.
  if (!title.empty()) {
    WriteAt(static_cast<uint8_t>(col + 2), row, dark, "[");
    WriteAt(static_cast<uint8_t>(col + 3), row, Sum(titleColour, background), title);
    WriteAt(static_cast<uint8_t>(col + 3 + title.size()), row, dark, "]");
  }
}

void DrawColumn(uint8_t col, uint8_t row, uint8_t height, uint8_t attr, char ch) {
  const uint8_t last = static_cast<uint8_t>(row + height - 1);
  // A height of 0 puts the last row above the first, so nothing is drawn.
  if (row > last) return;
  // The counter is an int because a uint8_t could never pass a last row of 255.
  for (int r = row; r <= last; ++r) WriteAt(col, static_cast<uint8_t>(r), attr, {&ch, 1});
}

void DrawKeyLabel(uint8_t col, uint8_t row, uint8_t keyColour, uint8_t textColour,
                  uint8_t dashColour, uint8_t background, std::string_view key,
                  std::string_view dash, std::string_view text) {
  key = Prefix(key, 20);
  dash = Prefix(dash, 20);
  text = Prefix(text, 80);
  // With "F1" at column 5 and a dash of "-", the dash lands on 7 and the text on 8.
  WriteAt(col, row, Sum(keyColour, background), key);
  WriteAt(static_cast<uint8_t>(col + key.size()), row, Sum(dashColour, background), dash);
  WriteAt(static_cast<uint8_t>(col + key.size() + dash.size()), row, Sum(textColour, background), text);
}

void DrawFill(uint8_t col, uint8_t row, uint8_t width, char ch) {
  WriteAt(col, row, Toolkit.FieldFillColour, Replicate({&ch, 1}, width));
}

// Takes width + 2 cells: column 10 with width 5 fills 11 to 15 and closes at 16. The background
// colours the brackets only.
void DrawField(uint8_t col, uint8_t row, uint8_t width, uint8_t bracketColour, uint8_t background,
               char fill) {
  WriteAt(col, row, Sum(bracketColour, background), "[");
  DrawFill(static_cast<uint8_t>(col + 1), row, width, fill);
  WriteAt(static_cast<uint8_t>(col + width + 1), row, Sum(bracketColour, background), "]");
}

}  // namespace quor
