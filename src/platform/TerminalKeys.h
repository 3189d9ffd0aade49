// The terminal's input half: break signals and the decoding of what the
// terminal sends into console key bytes.
#pragma once

namespace quor {

// Installs the handlers for SIGINT, SIGQUIT, SIGTERM and SIGHUP; must run
// before the terminal is set up (ncurses keeps handlers that are already set).
void InstallBreakSignals();

}  // namespace quor
