// The terminal front end. (First cut: refuses until the front end lands.)
#include "platform/Terminal.h"

#include <cstdio>

#include "platform/TerminalState.h"

namespace quor {

TerminalState Term;

int TerminalOpen() {
  std::fputs("quor: no terminal front end yet\n", stderr);
  return 255;
}
void TerminalPresent() {}
void TerminalShellBegin() {}
void TerminalShellEnd() {}
void TerminalClose() {}

}  // namespace quor
