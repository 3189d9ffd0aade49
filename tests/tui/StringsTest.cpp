// The string helpers, one table.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tui/Strings.h"

namespace quor {
namespace {

// Gives a yes or no as text, so that the IsDigit rows fit the table's string columns.
std::string Bool(bool b) {
  return b ? "true" : "false";
}

// PadCentre changes its argument in place; the copy taken by value lets a table row use the result
// as an expression.
std::string Padded(std::string s, char fill, uint8_t width) {
  PadCentre(s, fill, width);
  return s;
}

TEST(Strings, Helpers) {
  struct Case {
    const char* name;
    std::string got, want;
  };
  // The change of letter at 50 shows which part is kept: the first 80 characters are 50 a's and 30
  // b's.
  const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
  // The helpers run while this table is built, before the loop. The characters / and : are the
  // neighbours of 0 and 9. An odd pad puts the extra character on the left: "abc" in 8 has 5
  // blanks, 3 before and 2 after. The smallest integer has 11 characters with its sign, and the
  // last digit, 8, is dropped.
  const std::vector<Case> cases = {
      {"IsDigit of /", Bool(IsDigit('/')), "false"},
      {"IsDigit of :", Bool(IsDigit(':')), "false"},
      {"IsDigit of 0", Bool(IsDigit('0')), "true"},
      {"IsDigit of 9", Bool(IsDigit('9')), "true"},
      {"IsDigit of a high byte", Bool(IsDigit(static_cast<char>(0xB0))), "false"},
      {"RepeatToWidth abc to 7", RepeatToWidth("abc", 7), "abcabca"},
      {"RepeatToWidth to 0", RepeatToWidth("abc", 0), ""},
      {"RepeatToWidth of empty", RepeatToWidth("", 5), ""},
      {"RepeatToWidth to 255", RepeatToWidth("x", 255), std::string(255, 'x')},
      {"Replicate - 80 times", Replicate("-", 80), std::string(80, '-')},
      {"Replicate ab 3 times", Replicate("ab", 3), "ababab"},
      {"Replicate of empty", Replicate("", 5), ""},
      {"Replicate 0 times", Replicate("-", 0), ""},
      {"Replicate uses the first 80 characters", Replicate(hundred, 1),
       std::string(50, 'a') + std::string(30, 'b')},
      {"Centre abc in 8", Centre("abc", 8), "   abc  "},
      {"Centre abcdef in 4, not cut", Centre("abcdef", 4), "abcdef"},
      {"Centre of empty in 5", Centre("", 5), "     "},
      {"Centre in width 0", Centre("abc", 0), "abc"},
      {"Centre in its own width", Centre("abc", 3), "abc"},
      {"PadCentre ab with * in 6", Padded("ab", '*', 6), "**ab**"},
      {"PadCentre odd pad: the extra goes left", Padded("ab", '*', 5), "**ab*"},
      {"PadCentre of empty", Padded("", '*', 3), "***"},
      {"IntToStr 0", IntToStr(0), "0"},
      {"IntToStr -5", IntToStr(-5), "-5"},
      {"IntToStr 326", IntToStr(326), "326"},
      {"IntToStr largest", IntToStr(std::numeric_limits<int32_t>::max()), "2147483647"},
      {"IntToStr smallest: first 10 of 11", IntToStr(std::numeric_limits<int32_t>::min()),
       "-214748364"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

}  // namespace
}  // namespace quor
