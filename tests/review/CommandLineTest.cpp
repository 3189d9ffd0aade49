// The command line in-process, with no terminal and no headless console:
// --help, --version, --pending and --list need none; options not
// understood, and options that don't go together.
#include "CommandLine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include <string>
#include <string_view>
#include <vector>

#include "Quor.h"
#include "platform/SystemWords.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"

namespace quor::test {
namespace {

// The help is expected to begin with exactly this line; the rows with `whole` false compare only
// this much of it.
const std::string UsageLine = "Usage: quor [--pending | --list | --log[=FILE]] BOARDDIR\n";
// Follows each error on standard error; exit code 255 and an empty standard output go with it.
const std::string BadOptionHint = "Usage: quor [--pending | --list | --log[=FILE]] BOARDDIR (--help tells more)\n";

// Each row runs RunQuor on the same small board and compares the exit code, standard output and
// standard error.
TEST(CommandLine, OptionsThatNeedNoTerminal) {
  // The environment belongs to the whole process, so a value from the shell or an earlier test
  // would still be set during these runs.
  unsetenv("QUOR_DRIVE_C");
  TempDir dir;
  BoardSpec layout;
  // The colour code |11 must be gone from the output, which names the base "General". Its one
  // message, with status 4, is what makes --pending and --list say "total 1".
  layout.Bases = {Base("|11General", "GENERAL", {Header("a", 4)})};
  BoardPaths board = WriteBoard(dir.Path, layout);
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string outStart;  // standard output begins with it (whole, when `whole`)
    // False only for the help, whose remaining text has a test of its own.
    bool whole;
    std::string err;
  };
  // The rows fix an order of precedence: an unknown option beats --help, --help beats --version,
  // and --version beats --pending, wherever each stands. In the last row the escape byte 1B must
  // come back as the UTF-8 arrow E2 86 90, so an argument echoed in an error can't steer the
  // terminal.
  const Row rows[] = {
      {"--help", {"--help"}, 0, UsageLine, false, ""},
      {"-h", {"-h"}, 0, UsageLine, false, ""},
      {"--help wins", {"--pending", board.BoardDir, "--version", "--help"}, 0, UsageLine, false, ""},
      {"--version", {"--version"}, 0, "Quor 1.01\n", true, ""},
      {"-V", {"-V"}, 0, "Quor 1.01\n", true, ""},
      {"--version over --pending", {"--pending", "--version"}, 0, "Quor 1.01\n", true, ""},
      {"--pending", {"--pending", board.BoardDir}, 0, "1\tGeneral\ntotal 1\n", true, ""},
      {"--pending after the directory", {board.BoardDir, "--pending"}, 0, "1\tGeneral\ntotal 1\n", true, ""},
      {"--list", {"--list", board.BoardDir}, 0, "General\t1\t1\t1970-01-01 00:00\tMara Quill\tAll\ta\ntotal 1\n", true,
       ""},
      {"--pending with --list", {"--pending", "--list", board.BoardDir}, 255, "", true,
       "quor: --pending and --list don't go together\n" + BadOptionHint},
      {"--log with --list", {"--list", board.BoardDir, "--log=x.log"}, 255, "", true,
       "quor: --list and --log don't go together\n" + BadOptionHint},
      {"--log= naming no file", {"--log=", board.BoardDir}, 255, "", true,
       "quor: unknown option --log=\n" + BadOptionHint},
      {"an option not understood", {"--pendng", board.BoardDir}, 255, "", true,
       "quor: unknown option --pendng\n" + BadOptionHint},
      {"not understood, with --help", {"--help", "-x"}, 255, "", true, "quor: unknown option -x\n" + BadOptionHint},
      {"an option's bytes made safe", {"--\x1b]0;x"}, 255, "", true,
       "quor: unknown option --\xE2\x86\x90]0;x\n" + BadOptionHint},
  };
  for (const Row& r : rows) {
    // The second run must give the same result, so anything the first left behind in the process
    // or on the board would show.
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(std::string(r.name) + ", run " + std::to_string(run));
      std::string out, err;
      RunOptions options;  // not headless: the terminal would be refused here
      options.Out = &out;
      options.Err = &err;
      EXPECT_EQ(RunQuor(r.args, options), r.exitCode);
      if (r.whole) {
        EXPECT_EQ(out, r.outStart);
      } else {
        // Output shorter than outStart fails the comparison here, since substr just returns what
        // there is.
        EXPECT_EQ(out.substr(0, r.outStart.size()), r.outStart);
      }
      EXPECT_EQ(err, r.err);
    }
  }
}

// What a user looks for in the help, and that it fits the terminal.
TEST(CommandLine, HelpTellsTheArgumentOptionsVariablesKeysAndExitCodes) {
  const std::string help = HelpText();
  // The example directory comes from the platform's own words, so the list holds on each system.
  for (const std::string_view part : std::initializer_list<std::string_view>{"BOARDDIR", "RENEGADE.DAT", "--pending", "--list", "--log", "--log=FILE", "SYSOP.LOG", "--help", "-V, --version",
                                      "QUOR_DRIVE_C", "COMSPEC", "NO_COLOR", "Keys:", "Alt-J", "Exit codes:", "255",
                                      HostWords().ExampleBoardDir}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  size_t start = 0;
  while (start < help.size()) {
    size_t end = help.find('\n', start);
    // This has to stop the test: npos + 1 wraps to 0, and the loop would start over without end.
    ASSERT_NE(end, std::string::npos) << "ends in a line feed";
    // Counts bytes without the line feed. The usage line runs from 0 to 56, so it counts 56 and
    // the next line starts at 57.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  const CommandLine command = ParseCommandLine({"--", "--pending", "-"});
  EXPECT_EQ(command.Kind, CommandKind::Review);
  // The "--" itself is dropped, and what follows stays in order as plain arguments, even where it
  // looks like an option.
  EXPECT_EQ(command.Args, (std::vector<std::string>{"--pending", "-"}));
  // Options before the "--" still count; the --help after it doesn't.
  EXPECT_EQ(ParseCommandLine({"--pending", "--", "--help"}).Kind, CommandKind::Pending);
}

// --log goes with the review: to the board's own log, or to a file named.
TEST(CommandLine, LogIsTheReviewsOption) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    LogKind log;
    // Empty unless log is LogKind::File.
    std::string file;
  };
  // In the last row a later plain --log doesn't take the place of the file already named.
  const Row rows[] = {
      {"none", {"B"}, LogKind::None, ""},
      {"the board's", {"--log", "B"}, LogKind::Board, ""},
      {"a file", {"B", "--log=/var/log/quor.log"}, LogKind::File, "/var/log/quor.log"},
      {"given twice, the file kept", {"--log=a", "--log", "B"}, LogKind::File, "a"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const CommandLine command = ParseCommandLine(r.args);
    EXPECT_EQ(command.Kind, CommandKind::Review);
    // The log option leaves no trace among the arguments, whether it came before or after the
    // directory.
    EXPECT_EQ(command.Args, std::vector<std::string>{"B"});
    EXPECT_EQ(command.Log, r.log);
    EXPECT_EQ(command.LogFile, r.file);
  }
}

}  // namespace
}  // namespace quor::test
