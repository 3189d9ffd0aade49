// The system's half of the shell-out (ShellOutLinux.cpp, ShellOutWindows.cpp):
// which interpreters are tried, and whether one can be run here. SwapSpawn
// (ShellOut.h) is the system's too.
#pragma once
#include <string>
#include <vector>

namespace quor {

// The interpreters to try, in order, COMSPEC's first: what the environment
// names, then the system's own last resort (Platform.LastResortShell where
// a test sets one).
std::vector<std::string> SysInterpreterCandidates();
// The path to run for a candidate, or empty with the system's reason in
// sysError.
std::string SysRunnableHere(const std::string& program, int& sysError);

}  // namespace quor
