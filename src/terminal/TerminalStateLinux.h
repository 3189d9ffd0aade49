// What the terminal front end's parts share: the ncurses screen and the
// descriptors, the colour mode, the cells last shown and the cursor sent,
// and the bytes gathered for the next write.
#pragma once
#include <signal.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/CellStyle.h"

struct screen;
struct _win_st;

namespace quor {

struct TerminalState {
  screen* Screen;      // the ncurses screen on the program's terminal
  _win_st* KeyPad;     // 1x1 pad that keys are read from (no refresh per read)
  int InFd, OutFd;
  int CursesFd;        // ncurses writes here: the terminal, or FrameFd while a frame is gathered
  int FrameFd;         // a file in memory that takes ncurses' output for a frame; -1 if none
  bool Gathering;      // ncurses' output goes to FrameFd now
  sigset_t MaskBeforeGather;  // the signal mask to put back when the gathering ends
  std::string Out;     // everything the next write sends
  bool Utf8;           // the locale's character set is UTF-8
  bool Xterm;          // TERM is xterm*: meta-sends-escape is switched on
  bool Open;
  termios ShellModes;  // the terminal's modes before the program set its own
  bool ShellModesKnown;

  // Output half.
  ColourMode Mode;
  // The colour pairs told to ncurses so far: each when a cell first needs
  // it, not all 128 at the start (each costs some 2,400 instructions).
  std::array<bool, MostColourPairs + 1> PairMade;
  std::vector<uint8_t> Shown;  // the cells as last presented, rows of 80 cells
  bool RepaintAll;             // the terminal's content is unknown: send everything
  bool NoticeUp;               // a notice stands in for the cells
  int CursorShown;             // the curs_set value last sent; -1 unknown
  bool CanHideCursor;          // the terminal has civis; else a hidden cursor is parked
  bool AltScreenKept;          // the alternate screen could not be switched off
  std::string SavedRmcup;      // leaves the alternate screen
  int ForegroundBeforeShell;   // the terminal's foreground process group when a child started
};

extern TerminalState Term;

}  // namespace quor
