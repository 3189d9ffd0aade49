// The locale the terminal is written in, end to end: quor-DrawDemo on a
// pseudo-terminal under locale names that are not installed here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PtyScreen.h"

namespace quor::test {
namespace {

// A locale name asking for UTF-8 is honoured even where that locale was
// never generated (only C, C.UTF-8 and POSIX exist on a bare server): the
// terminal gets the glyphs' UTF-8 bytes, not the line-drawing set and
// stand-ins. A name that asks for another character set keeps them.
TEST(Locale, AUtf8NameThatIsNotInstalledStillWritesUtf8) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    bool utf8;
  };
  const Case cases[] = {
      {"LANG", {"LANG=xx_XX.UTF-8"}, true},
      {"LC_ALL, spelt utf8", {"LC_ALL=xx_XX.utf8"}, true},
      {"LC_CTYPE with a modifier", {"LANG=C", "LC_CTYPE=xx_XX.UTF-8@euro"}, true},
      {"another character set", {"LANG=xx_XX.ISO-8859-1"}, false},
  };
  const std::string rule = "\xE2\x94\x80";  // U+2500, CP437 196
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.Env = c.env;
    auto p = PtyStart({ToolPath("DrawDemo"), "--exit"}, options);
    ASSERT_EQ(PtyWaitExit(*p), 0);
    EXPECT_EQ(PtyOutput(*p).find(rule) != std::string::npos, c.utf8);
    // The full block: its glyph in UTF-8, a reverse-video space without.
    EXPECT_EQ(PtyCell(*p, 28, 23).Ch, c.utf8 ? U'█' : U' ');
    EXPECT_EQ(PtyCell(*p, 22, 10).Ch, U'─');
  }
}

}  // namespace
}  // namespace quor::test
