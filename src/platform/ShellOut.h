// The shell-out's child: the command interpreter run to its end, with the
// terminal's interrupt and quit keys its own while it runs. Draws nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

// What became of one shell-out.
struct InterpreterRun {
  bool Started;         // a program ran, whatever its exit status
  std::string Program;  // the one that ran, or the last that could not be started
  int SysError;         // not started: the system's error for that last one
};

// The first of COMSPEC, SHELL and the system's own shell that can be run
// here, with an empty command line, run to its end.
InterpreterRun RunCommandInterpreter();

// One child program started and waited for.
struct SpawnResult {
  bool Started;     // the program itself ran (its exec succeeded)
  int SysError;     // not started: why
  uint16_t Status;  // its exit status; nobody inspects it
};
// Runs the program at programPath to its end with the given command tail,
// in the program's own environment.
SpawnResult SwapSpawn(std::string_view programPath, std::string_view arguments);

}  // namespace quor
