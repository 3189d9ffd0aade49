// The console layer: where the cell array is shown and where keys come from.
// Two front ends: headless (a key script, for in-process tests) and the
// terminal (ncursesw). It is handed the cells it shows; it draws none.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "terminal/ConsoleState.h"

namespace quor {

// Headless set-up: a screen of `rows` rows, the key script, and the clock
// (null: the system's).
void ConsoleSetupHeadless(uint8_t rows, std::vector<uint8_t> script, uint64_t (*clock)() = nullptr);
// Terminal set-up on standard input and output. False after writing a
// one-line reason on standard error (not a terminal, too small).
bool ConsoleSetupTerminal();

// Does not wait. True when a key can be read, or a break is pending.
bool ConsoleKeyWaiting();
// Blocks without spinning until a key can be read or a break is pending;
// the screen is presented first.
void ConsoleIdle(const ScreenCells& screen);
// Takes the next console byte; 0 when none is there.
uint8_t ConsoleReadKey();
// The break ends the run.
void ConsoleTakeBreak();

// A notice in place of the cells, while the terminal cannot show them: no
// cell reaches the terminal until ConsoleHideNotice, which shows them all.
void ConsoleShowNotice(const ConsoleText& line);
void ConsoleHideNotice(const ScreenCells& screen);
// Keys read but not yet taken are dropped.
void ConsoleDropKeys();

// The terminal catches up with the cells: now (before the program waits for
// something), or during long work once the work has lasted 50 ms since the
// last frame the operator saw (the one a wait showed, or the last sent
// during the work), so that the screens a key passes through on its way to
// the next wait are not sent, however much work lies between them; nor,
// before the first wait, what start-up passes through. After a resize every
// cell is sent again.
void ConsolePresent(const ScreenCells& screen);
void ConsolePresentSoon(const ScreenCells& screen);
// Whether ConsolePresentSoon would present now: work that draws only for a
// frame that goes out asks first.
bool ConsoleFrameDue();

// Around a child program: the terminal handed over in its normal modes (keys
// read but not yet taken are dropped), and taken back with a full repaint.
// The child starts on the terminal's own screen: cleared in its default
// colours, with the prompt's lines on it and the cursor where the screen's is.
void ConsoleShellBegin(const ScreenCells& screen, std::span<const ConsoleText> prompt);
void ConsoleShellEnd();

// At the end of the run: the last screen stays, the terminal is left usable.
void ConsoleClose(const ScreenCells& screen);

// Milliseconds of the console layer's clock: the system's monotonic one, or
// the headless test's.
uint64_t ConsoleClockMs();

}  // namespace quor
