// The row diff: rows compared byte for byte, so that one changed cell sends
// its row alone and ncurses sends only the cells of it that changed.
#include "terminal/RowDiff.h"

#include <algorithm>

namespace quor {

std::vector<int> ChangedRows(std::span<const uint8_t> shown, std::span<const uint8_t> now, int rows,
                             size_t rowBytes, bool all) {
  std::vector<int> changed;
  for (int row = 0; row < rows; ++row) {
    const size_t offset = static_cast<size_t>(row) * rowBytes;
    if (offset + rowBytes > now.size() || offset + rowBytes > shown.size()) break;
    if (!all && std::equal(now.begin() + offset, now.begin() + offset + rowBytes, shown.begin() + offset)) continue;
    changed.push_back(row);
  }
  return changed;
}

}  // namespace quor
