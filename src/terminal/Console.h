// The console layer: where the cell array is shown and where keys come from.
// Two front ends: headless (a key script, for in-process tests) and the
// terminal (ncursesw). It is handed the cells it shows; it draws none.
#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

enum class ConsoleKind : uint8_t { Headless, Terminal };

// The cell array's rows are 80 cells of two bytes (character, attribute).
// Positions are 8-bit: the tallest screen is 255 rows.
constexpr int ScreenColumns = 80;
constexpr int MaxScreenRows = 255;

enum class CursorLook : uint8_t { Hidden, Normal, Tall };

// What the console shows, as the toolkit hands it over.
struct ScreenCells {
  std::span<const uint8_t> Cells;  // rows of ScreenColumns cells
  int Rows;                        // the screen's rows
  int CursorCol, CursorRow;        // 1-based
  CursorLook Cursor;
};

// The smallest terminal that shows the whole screen.
constexpr int MinTerminalColumns = 80;
constexpr int MinTerminalLines = 24;

struct ConsoleState {
  ConsoleKind Kind;
  // Headless: the key script, in the console's form: an ordinary key is its
  // character code, an extended key a 0 followed by its PC scan code. A key
  // leaves the script only when the program waits for one; keys typed ahead
  // (seen by the scan's key test) go into Pending. Running out of script
  // acts as Ctrl-Break, so a test never hangs.
  std::vector<uint8_t> Script;
  size_t ScriptPos;
  // Keys read from the terminal and not yet taken, in the same form.
  std::deque<uint8_t> Pending;
  bool BreakPending;  // Ctrl-Break, a break signal, or the terminal gone
  bool BreakTaken;    // the break ended the run
  bool LineFeedAtClose;  // the cursor belongs below the last row: a line feed after the last screen
  bool Monochrome;    // no colours on the terminal, or NO_COLOR set
  uint8_t Rows;
  int Columns, Lines;  // the terminal's size now; headless: 80 by Rows
  bool SizeChanged;    // the terminal was resized since the key wait last looked
  bool NoticeShown;    // a notice stands in for the cells on the terminal
  uint64_t LastPresentMs;
  uint64_t LastWaitMs;      // when a key wait, or a child program, last ended; the start counts as one
  uint64_t LastKeyCheckMs;  // when the scan's key test last looked at the terminal
  uint32_t Presents;        // frames handed to the front end this run (headless: those a terminal would get)
  // Headless: the clock a test runs the program by; null: the system's.
  uint64_t (*Clock)();
};

extern ConsoleState Console;

// A line of the program's own text, placed on the terminal as it stands.
struct ConsoleText {
  uint8_t Col, Row, Attr;
  std::string_view Text;
};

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
