// Draws a board text on one row, applying its colour codes to CurrentAttr.
#include "view/ColourWriter.h"

#include <algorithm>

#include "tui/Strings.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

void WriteColoured(uint8_t col, uint8_t row, uint8_t colour, std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 255));
  Toolkit.CurrentAttr = colour;
  const size_t length = text.size();
  size_t i = 0;  // 0-based position in text
  int k = 1;
  while (i < length) {
    const size_t code = ColourCodeLength(text, i);
    if (code == 3) {
      PipeColour(text.substr(i, 3));
      i += 3;
    } else if (code == 2) {
      CaretColour(text.substr(i, 2));
      i += 2;
    } else {
      WriteAt(static_cast<uint8_t>(col + k - 1), row, Toolkit.CurrentAttr, text.substr(i, 1));
      ++i;
      ++k;
    }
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


size_t ColourCodeLength(std::string_view text, size_t i) {
  const size_t length = text.size();
  if (i + 2 < length && text[i] == '|' && IsDigit(text[i + 1]) && IsDigit(text[i + 2])) return 3;
  if (i + 1 < length && text[i] == '^' && IsDigit(text[i + 1])) return 2;
  return 0;
}

std::string WithoutColourCodes(std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 255));
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    const size_t code = ColourCodeLength(text, i);
    if (code != 0) {
      i += code;
    } else {
      plain.push_back(text[i]);
      ++i;
    }
  }
  return plain;
}

}  // namespace quor
