// The shell-out as the operator sees it: the prompt on a cleared screen,
// the terminal handed to the command interpreter, the screen put back.
#pragma once

namespace quor {

// Run from the key wait on the shell hot key.
void ShellOut();

}  // namespace quor
