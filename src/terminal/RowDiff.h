// The row diff: which rows of the cells must go to the terminal, from the
// cells last shown and the cells now. Pure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quor {

// The rows (0-based, in order) among the first `rows` rows of `rowBytes`
// bytes each whose bytes in `now` differ from those in `shown`; every row
// when `all`. A row that either array does not hold whole is not sent.
std::vector<int> ChangedRows(std::span<const uint8_t> shown, std::span<const uint8_t> now, int rows,
                             size_t rowBytes, bool all);

}  // namespace quor
