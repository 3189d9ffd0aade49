// Reading the headless screen back in tests.
#include "support/ScreenText.h"

#include "tui/Video.h"

namespace quor::test {

std::string RowText(int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col) text.push_back(static_cast<char>(CellChar(col, row)));
  return text;
}

bool RowAttrIs(int row, int from, int to, uint8_t attr) {
  for (int col = from; col <= to; ++col) {
    if (CellAttr(col, row) != attr) return false;
  }
  return true;
}

}  // namespace quor::test
