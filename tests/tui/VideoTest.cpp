// The cell array: WriteAt's run-on and cut, save and restore.
#include <gtest/gtest.h>

#include <string>

#include "support/ScreenText.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

using test::RowText;

TEST(WriteAt, RunsOnToTheNextRowAndCutsAtEighty) {
  ResetToolkit(25);
  WriteAt(75, 3, 0x1E, "0123456789");
  EXPECT_EQ(RowText(3, 75, 80), "012345");
  EXPECT_EQ(RowText(4, 1, 4), "6789");
  EXPECT_EQ(CellAttr(4, 4), 0x1E);

  ResetToolkit(25);
  WriteAt(1, 1, 7, std::string(100, 'x'));
  EXPECT_EQ(RowText(1, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(CellChar(1, 2), 0);
}

TEST(WriteAt, DropsStoresPastTheEndOfTheScreen) {
  ResetToolkit(25);
  WriteAt(79, 25, 7, "abcd");
  EXPECT_EQ(RowText(25, 79, 80), "ab");
  EXPECT_EQ(Toolkit.VideoMemory.size(), 25u * 160u);
}

}  // namespace
}  // namespace quor
