// The help on Linux: the variables of a Linux user's shell and terminal, and
// the manual page, which tells whatever --help names and every exit code
// the README gives.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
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


std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(std::getenv("QUOR_SOURCE")) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The numbers of a text ("2, 3, 5, ..."), each once.
std::vector<int> NumbersIn(const std::string& text) {
  std::vector<int> numbers;
  for (size_t at = 0; at < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const int number = std::stoi(text.substr(at, end - at));
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
    at = end;
  }
  return numbers;
}

// The README's tables of exit codes (the review's, --pending's) and the
// manual page are read by the same users: a code one of them gives, the
// other must explain.
TEST(CommandLine, TheManualPageGivesEveryExitCodeOfTheReadme) {
  const std::string readme = SourceFile("README.md");
  const std::string page = SourceFile("doc/quor.1");
  ASSERT_FALSE(readme.empty()) << "README.md";
  ASSERT_FALSE(page.empty()) << "doc/quor.1";
  std::vector<int> inReadme;
  std::istringstream lines(readme);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| Code |", 0) == 0 || line.rfind("| Exit code |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (line.rfind("|", 0) != 0) inTable = false;
    if (!inTable || line.rfind("|--", 0) == 0) continue;
    for (int code : NumbersIn(line.substr(1, line.find('|', 1) - 1))) inReadme.push_back(code);
  }
  ASSERT_GE(inReadme.size(), 10u);
  // The tags of the section's entries: the line after each .TP.
  const std::string section = ManualSection(page, "EXIT STATUS");
  std::string tags;
  for (size_t at = section.find("\n.TP\n"); at != std::string::npos; at = section.find("\n.TP\n", at + 1)) {
    const size_t start = at + 5;
    tags += section.substr(start, section.find('\n', start) - start) + " ";
  }
  const std::vector<int> inPage = NumbersIn(tags);
  for (int code : inReadme) {
    EXPECT_TRUE(std::find(inPage.begin(), inPage.end(), code) != inPage.end()) << "exit code " << code;
  }
}

}  // namespace
}  // namespace quor
