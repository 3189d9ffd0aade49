// Draws a board text on one row, applying its colour codes to CurrentAttr.
#include "view/ColourWriter.h"

#include <algorithm>

#include "tui/Strings.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

constexpr size_t MaxTextLength = 255;

std::string_view Cut(std::string_view text) {
  return text.substr(0, std::min(text.size(), MaxTextLength));
}

void ApplyCode(std::string_view code) {
  if (code.size() == 3) {
    PipeColour(code);
  } else {
    CaretColour(code);
  }
}

}  // namespace

void WriteColoured(uint8_t col, uint8_t row, uint8_t colour, std::string_view text) {
  text = Cut(text);
  Toolkit.CurrentAttr = colour;
  size_t i = 0;  // 0-based position in text
  int k = 1;
  while (i < text.size()) {
    if (const size_t code = ColourCodeLength(text, i); code != 0) {
      ApplyCode(text.substr(i, code));
      i += code;
      continue;
    }
    // The characters up to the next code in one write, as long as their
    // 8-bit column runs on: each lands where it would written alone.
    const auto first = static_cast<uint8_t>(col + k - 1);
    size_t n = 1;
    while (i + n < text.size() && n < ScreenColumns && first + n <= UINT8_MAX && ColourCodeLength(text, i + n) == 0) {
      ++n;
    }
    WriteAt(first, row, Toolkit.CurrentAttr, text.substr(i, n));
    i += n;
    k += static_cast<int>(n);
  }
}

void PipeColour(std::string_view code) {
  // WriteColoured hands over tested codes only; anything else is no code.
  if (code.size() < 3 || !IsDigit(code[1]) || !IsDigit(code[2])) return;
  const int v = (code[1] - '0') * 10 + (code[2] - '0');
  uint8_t& attr = Toolkit.CurrentAttr;
  if (v <= 15) {
    attr = static_cast<uint8_t>((attr & 0x70) | v);
  } else if (v <= 23) {
    attr = static_cast<uint8_t>((attr & 0x8F) | ((v - 16) * 16));
  }
}

void CaretColour(std::string_view code) {
  if (code.size() < 2 || !IsDigit(code[1])) return;
  Toolkit.CurrentAttr = Toolkit.CaretPalette[code[1] - '0'];
}

size_t ColouredCells(std::string_view text, size_t from) {
  text = Cut(text);
  size_t cells = 0;
  for (size_t i = from; i < text.size();) {
    const size_t code = ColourCodeLength(text, i);
    i += code != 0 ? code : 1;
    if (code == 0) ++cells;
  }
  return cells;
}

ColouredPlace WriteColouredRows(uint8_t row, uint8_t rows, std::string_view text, ColouredPlace from) {
  text = Cut(text);
  Toolkit.CurrentAttr = from.Attr;
  const size_t room = static_cast<size_t>(rows) * ScreenColumns;
  size_t cell = 0;
  size_t i = from.Next;
  while (i < text.size()) {
    if (const size_t code = ColourCodeLength(text, i); code != 0) {
      ApplyCode(text.substr(i, code));
      i += code;
      continue;
    }
    if (cell == room) break;
    WriteAt(static_cast<uint8_t>(1 + cell % ScreenColumns), static_cast<uint8_t>(row + cell / ScreenColumns),
            Toolkit.CurrentAttr, text.substr(i, 1));
    ++cell;
    ++i;
  }
  return {.Next = i, .Attr = Toolkit.CurrentAttr};
}

// Each test only when the ones before it hold: nothing past the end is read.
size_t ColourCodeLength(std::string_view text, size_t i) {
  const size_t length = text.size();
  if (i + 2 < length && text[i] == '|' && IsDigit(text[i + 1]) && IsDigit(text[i + 2])) return 3;
  if (i + 1 < length && text[i] == '^' && IsDigit(text[i + 1])) return 2;
  return 0;
}

std::string WithoutColourCodes(std::string_view text) {
  text = Cut(text);
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    const size_t code = ColourCodeLength(text, i);
    if (code == 0) plain.push_back(text[i]);
    i += code != 0 ? code : 1;
  }
  return plain;
}

}  // namespace quor
