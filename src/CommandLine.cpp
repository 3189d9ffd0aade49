// Options and the texts of --help and of an option not understood.
#include "CommandLine.h"

#include <string_view>

#include "platform/Cp437Text.h"
#include "platform/SystemWords.h"

namespace quor {

namespace {

// The equals sign belongs to the prefix, and the parser wants at least one character after it: a
// bare "--log=" ends up as an option not understood.
constexpr std::string_view LogFileOption = "--log=";

}  // namespace

// The loop only collects; the chain after it picks Kind, so the order of the arguments doesn't
// change which option wins.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command{
      .Kind = CommandKind::Review, .Args = {}, .BadOption = {}, .Clash = {}, .Log = LogKind::None, .LogFile = {}};
  bool help = false, version = false, optionsEnded = false;
  std::vector<std::string> modes;  // --pending, --list, --log: what the run is for
  for (const std::string& arg : args) {
    // The size test makes a lone "-" and an empty string arguments, and keeps arg[0] from being
    // looked at in an empty one.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      command.Args.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version" || arg == "-V") {
      version = true;
    } else if (arg == "--pending" || arg == "--list" || arg == "--log") {
      modes.push_back(arg);
    } else if (arg.size() > LogFileOption.size() && arg.compare(0, LogFileOption.size(), LogFileOption) == 0) {
      // Stored without its file, so that "--log --log=x" counts as one mode given twice and not as
      // a clash.
      modes.push_back("--log");
      // The last file given stays: a plain --log after it doesn't clear it, so "--log=a --log"
      // still logs to a.
      command.LogFile = arg.substr(LogFileOption.size());
    } else if (command.BadOption.empty()) {
      command.BadOption = arg;
    }
  }
  for (const std::string& mode : modes) {
    // Comparing with the first mode is enough, since two different modes can't both equal it. A
    // repeated mode is no clash: "--list --list --log" gives "--list and --log".
    if (mode != modes.front() && command.Clash.empty()) command.Clash = modes.front() + " and " + mode;
  }
  if (!command.BadOption.empty()) {
    command.Kind = CommandKind::BadOption;
  } else if (help) {
    command.Kind = CommandKind::Help;
  } else if (version) {
    command.Kind = CommandKind::Version;
  } else if (!command.Clash.empty()) {
    // BadOption is empty here, which is how BadOptionText knows to print the clash instead.
    command.Kind = CommandKind::BadOption;
  } else if (!modes.empty() && modes.front() == "--pending") {
    command.Kind = CommandKind::Pending;
  } else if (!modes.empty() && modes.front() == "--list") {
    command.Kind = CommandKind::List;
  } else if (!modes.empty()) {
    // Kind stays Review, as set at the start: logging only adds to the review.
    command.Log = command.LogFile.empty() ? LogKind::Board : LogKind::File;
  }
  return command;
}

// Adjacent literals are joined by the compiler before any + applies; the host's words become
// std::string so that each + has a string to work on.
std::string HelpText() {
  return "Usage: quor [--pending | --list | --log[=FILE]] BOARDDIR\n"
         "Reviews the unvalidated messages of a Renegade board, full screen: each one is\n"
         "shown, and you validate it, delete it, read it or skip it.\n"
         "\n"
         "BOARDDIR    " + std::string(HostWords().HelpBoardDir) +
         "\n"
         "Options:\n"
         "  --pending      print how many messages wait in each base (count, a tab, the\n"
         "                 base's name) and \"total N\"; needs no terminal, writes nothing\n"
         "  --list         print each waiting message in the review's order (base,\n"
         "                 number, the base's count, date, from, to, subject; a tab\n"
         "                 between) and \"total N\"; needs no terminal, writes nothing\n"
         "  --log          the review appends each decision to SYSOP.LOG in the board's\n"
         "                 logs directory, in the board's own form, and a closing line\n"
         "  --log=FILE     the same, as plain lines, to FILE instead\n"
         "  -h, --help     print this text\n"
         "  -V, --version  print the version\n"
         "  --             end the options, for a BOARDDIR that begins with -\n"
         "\n"
         "Environment:\n" +
         std::string(HostWords().HelpEnvironment) +
         "  NO_COLOR       set and not empty: no colours\n"
         "\n"
         "Keys: V validate, D delete, S text, C continue, Q quit, Esc stop, Alt-J shell\n"
         "\n"
         "Exit codes:\n" +
         std::string(HostWords().HelpExitCodes) + "\n" + std::string(HostWords().HelpMore);
}

std::string BadOptionText(const CommandLine& command) {
  // The same order as in ParseCommandLine: with both an unknown option and a clash, only the
  // unknown option is named.
  const std::string what = command.BadOption.empty() ? command.Clash + " don't go together"
                                                     : "unknown option " + PrintableUtf8(command.BadOption);
  return "quor: " + what + "\n" + "Usage: quor [--pending | --list | --log[=FILE]] BOARDDIR (--help tells more)\n";
}

}  // namespace quor
