// The terminal's input: the break signals and the wait for input, which
// decodes what arrived into Console.Pending.
#pragma once
#include <vector>

#include "terminal/KeyDecoderLinux.h"

namespace quor {

// How long a partial sequence (the first byte of a UTF-8 character, an
// escape sequence ncurses does not know) waits for the rest before it stands
// as it is. A lone Esc has had ncurses' own escape wait.
constexpr int KeyLookAheadMs = 20;

// Waits up to timeoutMs (-1: no limit) for input or a signal, decodes what
// arrived into Console.Pending, and sets Console.BreakPending on a break
// signal or a hang-up; a resize sets Console.SizeChanged. Returns true when
// a key or a break is pending.
bool TerminalPoll(int timeoutMs);

// The bindings of the modified cursor keys that the running terminal's
// description defines (needs the terminal set up).
std::vector<KeyBinding> ExtendedKeyBindings();

// Installs the handlers for SIGINT, SIGQUIT, SIGTERM and SIGHUP; must run
// before the terminal is set up (ncurses keeps handlers that are already set).
void InstallBreakSignals();

}  // namespace quor
