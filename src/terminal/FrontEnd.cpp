// What both terminal front ends share.
#include "terminal/FrontEnd.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/ConsoleState.h"

namespace quor {


bool RefuseConsole(std::string_view reason) {
  std::string line = "quor: ";
  line += reason;
  line += '\n';
  // The C library's stream: the front end reaches nothing of the platform's.
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return false;
}

bool RefuseSize(std::string_view what, int cols, int rows) {
  return RefuseConsole("the " + std::string(what) + " is " + std::to_string(cols) + "x" + std::to_string(rows) +
                       "; it must be at least " + std::to_string(MinTerminalColumns) + "x" +
                       std::to_string(MinTerminalLines));
}

bool TakeBreak(bool signalled) {
  // The flag is only ever raised here: a false `signalled` leaves a break that came another way,
  // such as a hang-up, still pending.
  if (signalled) Console.BreakPending = true;
  return Console.BreakPending;
}

bool KeyOrBreak(bool signalled) {
  TakeBreak(signalled);
  return Console.BreakPending || !Console.Pending.empty();
}

bool KeyCheckDue(uint64_t intervalMs) {
  const uint64_t now = SystemClockMs();
  // A refused look returns before the time is noted, so frequent calls cannot keep putting the
  // next look off. With an interval of 2 and a look at 1000, a call at 1001 is refused and one at
  // 1002 passes.
  if (now - Console.LastKeyCheckMs < intervalMs) return false;
  Console.LastKeyCheckMs = now;
  return true;
}

bool NoColourAsked() {
  const char* noColour = std::getenv("NO_COLOR");
  // A variable that is set but empty counts as no wish.
  return noColour != nullptr && *noColour != '\0';
}

}  // namespace quor
