// The program's two framing steps: start-up (notice, argument, the board's
// configuration and colour scheme, colour roles, text buffer) and closing.
#pragma once

namespace quor {

// 0 when every start-up step succeeded; else the exit code, with the
// message on the screen and the cursor at column 1, row 20.
int Startup();
// The closing screen; returns the exit code: 0, or the I/O result of the
// file step that stopped the scan.
int Finish();

}  // namespace quor
