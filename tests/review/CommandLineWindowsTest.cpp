// The help of the Windows build, as a Windows user reads it: no manual page
// to look for, every exit code this build gives, the variable that asks for
// UTF-8.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CommandLine.h"

namespace quor::test {
namespace {

TEST(CommandLine, WindowsHelpNamesNoManualPageAndEveryExitCode) {
  const std::string help = HelpText();
  EXPECT_EQ(help.find("quor(1)"), std::string::npos);
  EXPECT_EQ(help.find("manual page"), std::string::npos);
  EXPECT_NE(help.find("QUOR_UTF8"), std::string::npos);
  const size_t codes = help.find("Exit codes:");
  ASSERT_NE(codes, std::string::npos);
  std::set<int> listed;
  for (size_t at = codes; at < help.size();) {
    // A code stands at a line's start or in the list of a line.
    if (std::isdigit(static_cast<unsigned char>(help[at])) && !std::isalnum(static_cast<unsigned char>(help[at - 1]))) {
      size_t end = at;
      while (end < help.size() && std::isdigit(static_cast<unsigned char>(help[end]))) ++end;
      listed.insert(std::stoi(help.substr(at, end - at)));
      at = end;
    } else {
      ++at;
    }
  }
  for (const int code : {0, 1, 2, 3, 5, 32, 33, 100, 101, 141, 255}) {
    EXPECT_EQ(listed.count(code), 1u) << code;
  }
}

}  // namespace
}  // namespace quor::test
