// What the two terminal front ends (FrontEnd's users: TerminalLinux.cpp and
// TerminalWindows.cpp, InputWaitLinux.cpp and InputWaitWindows.cpp) share:
// the line that refuses a console, the break and key checks, the wish for
// no colours.
#pragma once
#include <cstdint>
#include <string_view>

namespace quor {

// "quor: " and the reason on standard error; false, for the set-up to return.
bool RefuseConsole(std::string_view reason);
// A terminal (or console: `what`) smaller than 80x24.
bool RefuseSize(std::string_view what, int cols, int rows);

// A break the system signalled (`signalled`) becomes the pending break.
// True when a break is pending.
bool TakeBreak(bool signalled);
// True when a key or a break is pending.
bool KeyOrBreak(bool signalled);
// The scan's key test runs once per step of its walk over the headers and
// often in waits: the terminal is looked at at most every `intervalMs`
// (each front end's own). True when it is time to look (and the time is
// noted).
bool KeyCheckDue(uint64_t intervalMs);

// NO_COLOR set and not empty: the screen is shown without colours.
bool NoColourAsked();

}  // namespace quor
