// The shell-out's child: the command interpreter run to its end, with the
// terminal's interrupt and quit keys its own while it runs. Draws nothing.
#pragma once
#include <cstdint>
#include <string_view>

namespace quor {

// COMSPEC, with an empty command line. Returns its status word.
uint16_t RunCommandInterpreter();
// Runs a child program to its end with the given command tail, in the
// program's own environment; an empty path runs the user's shell. Returns a
// status word that nobody inspects.
uint16_t SwapSpawn(std::string_view programPath, std::string_view arguments);

}  // namespace quor
