// The command line: the options a Linux user expects around the one
// argument, the board directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quor {

enum class CommandKind : uint8_t { Review, Pending, Help, Version, BadOption };

struct CommandLine {
  CommandKind Kind;
  std::vector<std::string> Args;  // what is not an option: the board directory
  std::string BadOption;          // the first option not understood
};

// "--" ends the options; a lone "-" is an argument. --help wins over
// everything but an option not understood, --version over --pending.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, for standard output.
std::string HelpText();
// What an option not understood gets on standard error.
std::string BadOptionText(const std::string& option);

}  // namespace quor
