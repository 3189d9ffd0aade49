// The command line: the options a Linux user expects around the one
// argument, the board directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "review/LogTarget.h"

namespace quor {

enum class CommandKind : uint8_t { Review, Pending, List, Help, Version, BadOption };

struct CommandLine {
  CommandKind Kind;
  std::vector<std::string> Args;  // what is not an option: the board directory
  std::string BadOption;          // the first option not understood
  std::string Clash;              // options that don't go together, in words
  LogKind Log;
  std::string LogFile;  // --log=FILE's file
};

// "--" ends the options; a lone "-" is an argument. --help wins over
// everything but an option not understood, --version over the rest; of
// --pending, --list and --log only one is taken.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, for standard output.
std::string HelpText();
// What a command line that can't be run gets on standard error: the option
// not understood, or the options that don't go together.
std::string BadOptionText(const CommandLine& command);

}  // namespace quor
