// The program's two framing steps: start-up (notice, argument, the board's
// configuration and colour scheme, colour roles, text buffer) and closing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SharedFiles.h"

namespace quor {

// The exit code of a run that cannot go on: a usage error, no memory for
// the text buffer, no terminal that can show the screen, a break, standard
// output that cannot be written.
constexpr int AbortExitCode = 255;
// The program's name and version, as the notice and --version give them.
constexpr std::string_view ProgramVersion = "Quor 1.01";

// Why the command line leads to the usage exit.
enum class UsageCause : uint8_t { None, ArgumentCount, NoDirectory, NotADirectory, NoRenegadeDat, AccessDenied };

// 0 when every start-up step succeeded; else the exit code, with the
// message on the screen and the cursor at column 1, row 20.
int Startup();
// The closing screen for the scan's outcome; returns the exit code: 0, or
// the I/O result of the file step that stopped the scan.
struct ScanOutcome;
int Finish(const ScanOutcome& scan);

// The board's configuration read into Review: RENEGADE.DAT, the drives
// inferred from where the board lies, then SCHEME.DAT. The outcome of the
// first read that failed, its path, and whether it was SCHEME.DAT's.
struct BoardConfigRead {
  IoStatus Status;
  std::string Path;
  bool Scheme;
};
BoardConfigRead ReadBoardConfig();

// The tests made on the arguments before anything is opened: exactly one,
// a directory, RENEGADE.DAT in it. Sets BbsDir from the argument.
UsageCause CheckBoardArgument();
// The cause in words, with the path as it is to be shown.
std::string UsageCauseText(UsageCause cause, std::string_view shownPath);
// The cause for standard error (the review's, --pending's): the argument
// whole, made safe for a terminal, and the setting to make where it names a
// drive that has no directory here.
std::string UsageCauseLine(UsageCause cause);
// A stored DOS path whose drive has no mapping gets one from the board
// directory, when the board's layout shows where that drive lies.
void InferDrives();

}  // namespace quor
