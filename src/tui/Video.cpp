// Direct video output and the cursor, on the in-memory cell array.
#include "tui/Video.h"

#include <algorithm>

#include "terminal/Glyphs.h"

namespace quor {

namespace {

void PutCells(uint8_t row, uint8_t col, uint8_t attr, std::string_view text) {
  // The offset is a 16-bit value computed from the 8-bit column and row alone.
  uint16_t offset = static_cast<uint16_t>(((row - 1) * ScreenColumns + (col - 1)) * 2);
  auto& memory = Toolkit.VideoMemory;
  const size_t end = static_cast<size_t>(offset) + 2 * text.size();
  if (end <= memory.size() && end <= 0x10000) {
    // Neither past the array nor round the offset's 16 bits: no cell to test.
    uint8_t* cell = memory.data() + offset;
    for (char c : text) {
      *cell++ = static_cast<uint8_t>(c);
      *cell++ = attr;
    }
    return;
  }
  for (char c : text) {
    if (static_cast<size_t>(offset) + 1 < memory.size()) {
      memory[offset] = static_cast<uint8_t>(c);
      memory[offset + 1] = attr;
    }
    offset = static_cast<uint16_t>(offset + 2);
  }
}

constexpr size_t RowBytes = ScreenColumns * 2;

// The rows the cell array really holds: every read and clear is bounded by
// the array itself, whatever ScreenRows says.
int RowsHeld() {
  return static_cast<int>(Toolkit.VideoMemory.size() / RowBytes);
}

bool OnScreen(int col, int row) {
  return col >= 1 && col <= ScreenColumns && row >= 1 && row <= RowsHeld();
}

size_t CellOffset(int col, int row) {
  return (static_cast<size_t>(row - 1) * ScreenColumns + static_cast<size_t>(col - 1)) * 2;
}

// Every row of the screen, whatever its height: a menu or a shell laid over
// a tall screen leaves none of its rows behind.
size_t ImageCellBytes() {
  return std::min<size_t>(ImageBytes - 1, Toolkit.VideoMemory.size());
}

}  // namespace

void WriteAt(uint8_t col, uint8_t row, uint8_t attr, std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 80));
  if (text.empty()) return;
  PutCells(row, col, attr, text);
}

void SaveScreen(ScreenImage& image) {
  const size_t count = ImageCellBytes();
  std::fill(image.begin() + static_cast<std::ptrdiff_t>(count), image.end() - 1, 0);
  std::copy_n(Toolkit.VideoMemory.begin(), count, image.begin());
}

void RestoreScreen(const ScreenImage& image) {
  std::copy_n(image.begin(), ImageCellBytes(), Toolkit.VideoMemory.begin());
}

void SetCursorLook(CursorLook look) {
  Toolkit.Cursor = look;
}

void CursorOn() {
  SetCursorLook(CursorLook::Normal);
}

void CursorOff() {
  SetCursorLook(CursorLook::Hidden);
}

void SetCursorPos(uint8_t col, uint8_t row) {
  Toolkit.CursorCol = col;
  Toolkit.CursorRow = row;
}

void ClearWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  const int lastRow = std::min<int>(bottom, RowsHeld());
  const int lastCol = std::min<int>(right, ScreenColumns);
  for (int row = std::max<int>(top, 1); row <= lastRow; ++row) {
    for (int col = std::max<int>(left, 1); col <= lastCol; ++col) {
      const size_t offset = CellOffset(col, row);
      Toolkit.VideoMemory[offset] = ' ';
      Toolkit.VideoMemory[offset + 1] = Toolkit.CurrentAttr;
    }
  }
  SetCursorPos(left, top);
}

void ClearScreen() {
  ClearWindow(1, 1, ScreenColumns, Toolkit.ScreenRows);
}

int LowestShownRow() {
  for (int row = RowsHeld(); row >= 1; --row) {
    for (int col = 1; col <= ScreenColumns; ++col) {
      if (!IsBlankGlyph(CellChar(col, row)) || (CellAttr(col, row) & 0x70) != 0) return row;
    }
  }
  return 0;
}

uint8_t CellChar(int col, int row) {
  return OnScreen(col, row) ? Toolkit.VideoMemory[CellOffset(col, row)] : 0;
}

uint8_t CellAttr(int col, int row) {
  return OnScreen(col, row) ? Toolkit.VideoMemory[CellOffset(col, row) + 1] : 0;
}

ScreenCells ScreenView() {
  return {.Cells = Toolkit.VideoMemory,
          .Rows = Toolkit.ScreenRows,
          .CursorCol = Toolkit.CursorCol,
          .CursorRow = Toolkit.CursorRow,
          .Cursor = Toolkit.Cursor};
}

}  // namespace quor
