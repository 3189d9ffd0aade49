// What the terminal front end's output and input halves share.
#pragma once
#include <cstdint>
#include <vector>

struct screen;
struct _win_st;

namespace quor {

struct TerminalState {
  screen* Screen;      // the ncurses screen on the program's terminal
  _win_st* KeyPad;     // 1x1 pad that keys are read from (no refresh per read)
  int InFd, OutFd;
  bool Utf8;           // the locale's character set is UTF-8
  bool Xterm;          // TERM is xterm*: meta-sends-escape is switched on
  bool Open;
};

extern TerminalState Term;

}  // namespace quor
