// The row diff as a table: cells shown and cells now, of rows of four bytes,
// and the rows that must be sent.
#include "terminal/RowDiff.h"

#include <gtest/gtest.h>

#include <vector>

namespace quor {
namespace {

TEST(ChangedRows, NamesTheRowsThatDiffer) {
  struct Case {
    const char* name;
    // Each cell is a character byte and an attribute byte, so a row of four bytes holds two cells.
    std::vector<uint8_t> shown, now;
    int rows;
    bool all;
    std::vector<int> want;
  };
  const std::vector<uint8_t> three = {'a', 7, 'b', 7, 'c', 7, 'd', 7, 'e', 7, 'f', 7};
  // The attribute changed at byte 11 lies in row 11 / 4 = 2. Only whole rows held on both sides
  // count, whatever is asked for: 10 bytes now make 10 / 4 = 2 rows, and an empty shown side makes
  // none, even with all set.
  const Case cases[] = {
      {"nothing changed", three, three, 3, false, {}},
      {"one character in the middle row", three, {'a', 7, 'b', 7, 'X', 7, 'd', 7, 'e', 7, 'f', 7}, 3, false, {1}},
      {"an attribute alone", three, {'a', 7, 'b', 7, 'c', 7, 'd', 7, 'e', 7, 'f', 0x1E}, 3, false, {2}},
      {"the first and the last row", three, {'z', 7, 'b', 7, 'c', 7, 'd', 7, 'e', 7, 'z', 7}, 3, false, {0, 2}},
      {"everything asked for", three, three, 3, true, {0, 1, 2}},
      {"a change below the rows shown", three, {'a', 7, 'b', 7, 'c', 7, 'd', 7, 'e', 7, 'z', 7}, 2, false, {}},
      {"more rows asked for than held", three, three, 9, true, {0, 1, 2}},
      {"a last row held only in part", three, {'a', 7, 'b', 7, 'c', 7, 'd', 7, 'z', 7}, 3, true, {0, 1}},
      {"nothing shown yet", {}, three, 3, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangedRows(c.shown, c.now, c.rows, 4, c.all), c.want);
  }
}

}  // namespace
}  // namespace quor
