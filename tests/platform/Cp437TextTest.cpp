// Code page 437 and UTF-8: names printed on standard output, paths shown in
// cells, bytes of any kind made safe for a line on standard error.
#include "platform/Cp437Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor {
namespace {

TEST(Cp437Text, Conversions) {
  struct Case {
    const char* name;
    std::string in;
    std::string toUtf8;     // Utf8FromCp437(in)
    std::string toCp437;    // Cp437FromUtf8(in)
    std::string printable;  // PrintableUtf8(in)
  };
  const std::vector<Case> cases = {
      {"ASCII", "General Chat", "General Chat", "General Chat", "General Chat"},
      {"accented letter, e acute", "Caf\x82", "Caf\xC3\xA9", "Caf\x82", "Caf\xC3\xA9"},
      {"UTF-8 e acute", "Caf\xC3\xA9", "Caf\xE2\x94\x9C\xE2\x8C\x90", "Caf\x82", "Caf\xC3\xA9"},
      {"block and box", "\xDB\xC9", "\xE2\x96\x88\xE2\x95\x94", "\xDB\xC9", "\xE2\x96\x88\xE2\x95\x94"},
      {"NUL, tab, ESC, DEL", std::string("\0\t\x1b\x7f", 4), "\x20\xE2\x97\x8B\xE2\x86\x90\xE2\x8C\x82",
       std::string("\0\t\x1b\x7f", 4), "\x20\xE2\x97\x8B\xE2\x86\x90\xE2\x8C\x82"},
      {"no code page 437 glyph: euro sign", "\xE2\x82\xAC", "\xCE\x93\xC3\xA9\xC2\xBC", "?",
       "\xE2\x82\xAC"},
      // U+009B is a terminal's CSI in some modes.
      {"UTF-8 of a C1 control", "\xC2\x9B", "\xE2\x94\xAC\xC2\xA2", "?", "\xE2\x94\xAC\xC2\xA2"},
      {"cut sequence", "a\xC3", "a\xE2\x94\x9C", "a\xC3", "a\xE2\x94\x9C"},
      {"overlong slash", "\xC0\xAF", "\xE2\x94\x94\xC2\xBB", "\xC0\xAF", "\xE2\x94\x94\xC2\xBB"},
      {"surrogate", "\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87", "\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},
      {"byte 255", "\xFF", "\xC2\xA0", "\xFF", "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromCp437(c.in), c.toUtf8);
    EXPECT_EQ(Cp437FromUtf8(c.in), c.toCp437);
    EXPECT_EQ(PrintableUtf8(c.in), c.printable);
  }
}

TEST(Cp437Text, NoControlByteEverComesOut) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (const std::string& out : {Utf8FromCp437(all), PrintableUtf8(all)}) {
    for (size_t i = 0; i < out.size(); ++i) {
      const auto byte = static_cast<unsigned char>(out[i]);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "byte " << i;
      // A C1 control in UTF-8 is C2 80..9F.
      if (byte == 0xC2 && i + 1 < out.size()) {
        EXPECT_GE(static_cast<unsigned char>(out[i + 1]), 0xA0) << "byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace quor
