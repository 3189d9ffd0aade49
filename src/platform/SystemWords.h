// What the help, the usage screen and the hints say of this system's own
// things: its paths, its directories, the variables it reads. Each system's
// half says them (SystemWordsLinux.cpp, SystemWordsWindows.cpp).
#pragma once
#include <string_view>

namespace quor {

struct SystemWords {
  std::string_view ExampleBoardDir;  // a board directory as typed here
  std::string_view HostDirectory;    // what a drive is mapped to: "Linux directory"
  std::string_view HelpBoardDir;     // --help's lines on BOARDDIR, after its name
  std::string_view HelpEnvironment;  // --help's lines on the variables, but NO_COLOR
  std::string_view HelpExitCodes;    // --help's lines on the exit codes, after their heading
  std::string_view HelpMore;         // --help's last line: where more is told
  std::string_view LineEnd;          // a text file's line end here
};

const SystemWords& HostWords();

}  // namespace quor
