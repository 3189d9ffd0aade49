// The help on Linux: the variables of a Linux user's shell and terminal, and
// the manual page, which tells whatever --help names.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quor {
namespace {

TEST(CommandLine, HelpTellsTheLinuxFormAndTheShellAndTerminalVariables) {
  const std::string help = HelpText();
  for (const char* part : {"/srv/dos/RG", "SHELL", "TERM", "LANG", "LC_ALL"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

// The words of the first column of a section of --help ("Options:",
// "Environment:"): each option or variable an entry names.
std::vector<std::string> HelpEntries(const std::string& help, const std::string& section) {
  std::vector<std::string> names;
  std::istringstream lines(help.substr(help.find("\n" + section + "\n") + section.size() + 2));
  std::string line;
  while (std::getline(lines, line) && !line.empty()) {
    // An entry starts two spaces in; its first column ends at a gap of two.
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    std::istringstream column(line.substr(2, line.find("  ", 2) - 2));
    std::string word;
    while (column >> word) {
      if (word.back() == ',') word.pop_back();
      names.push_back(word);
    }
  }
  return names;
}

// The manual page's text of one section, with its escapes for a dash,
// a backslash and the fonts taken out.
std::string ManualSection(const std::string& page, const std::string& name) {
  const size_t start = page.find("\n.SH " + name + "\n");
  if (start == std::string::npos) return {};
  std::string text = page.substr(start, page.find("\n.SH ", start + 1) - start);
  for (const auto& [escape, plain] : std::vector<std::pair<std::string, std::string>>{
           {"\\-", "-"}, {"\\e", "\\"}, {"\\fB", ""}, {"\\fI", ""}, {"\\fR", ""}, {"\\fP", ""}}) {
    for (size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at + plain.size())) {
      text.replace(at, escape.size(), plain);
    }
  }
  return text;
}

// A word standing on its own: not part of a longer option or name.
bool HasWord(const std::string& text, const std::string& word) {
  const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && part(text[at - 1]);
    const bool after = at + word.size() < text.size() && part(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// Whatever --help names, the manual page tells in its own section.
TEST(CommandLine, TheManualPageHasEveryOptionAndVariableOfTheHelp) {
  std::ifstream in(std::string(std::getenv("QUOR_SOURCE")) + "/doc/quor.1");
  ASSERT_TRUE(in) << "doc/quor.1";
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string help = HelpText();
  for (const auto& [helpSection, manualSection] :
       {std::pair<std::string, std::string>{"Options:", "OPTIONS"}, {"Environment:", "ENVIRONMENT"}}) {
    const std::vector<std::string> names = HelpEntries(help, helpSection);
    EXPECT_GE(names.size(), 4u) << helpSection;
    const std::string text = ManualSection(page, manualSection);
    for (const std::string& name : names) EXPECT_TRUE(HasWord(text, name)) << name << " in " << manualSection;
  }
}

}  // namespace
}  // namespace quor
