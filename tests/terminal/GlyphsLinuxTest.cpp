// The glyph table against the C library's own idea of a column: every
// glyph one printable column wide.
#include "terminal/Glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace quor::test {
namespace {

TEST(Glyphs, EveryGlyphIsOnePrintableColumnAndDistinct) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    EXPECT_GE(glyph, 0x20u);
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "a control character";
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1);
    if (byte != 0) {
      EXPECT_TRUE(seen.insert(glyph).second) << "shown like another byte";
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace quor::test
