// The program's two framing steps.
#pragma once

namespace quor {

// 0 when every start-up step succeeded; else the exit code, with the
// message on the screen and the cursor at column 1, row 20.
int Startup();
// The closing screen; returns the exit code.
int Finish();

}  // namespace quor
