// Reading the headless screen back in tests.
#pragma once
#include <cstdint>
#include <string>

namespace quor::test {

// Characters of columns from..to of a row, as bytes.
std::string RowText(int row, int from = 1, int to = 80);
// True when every cell of columns from..to of a row has attribute attr.
bool RowAttrIs(int row, int from, int to, uint8_t attr);

}  // namespace quor::test
