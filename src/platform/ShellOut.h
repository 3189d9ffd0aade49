// The shell-out: the command interpreter run from the key wait on Alt-J.
#pragma once
#include <cstdint>
#include <string_view>

namespace quor {

void ShellOut();
// Runs a child program to its end with the given command tail; `environment`
// 0 passes the program's own. Returns a status word that nobody inspects.
uint16_t SwapSpawn(std::string_view programPath, std::string_view arguments, uint16_t environment);

}  // namespace quor
