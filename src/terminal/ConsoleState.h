// The console's state and what it is handed: the cells and the cursor, the
// keys taken in, the break, the terminal's size. The console layer and both
// front ends share it; one aggregate, zeroed at every set-up.
#pragma once
#include <cstdint>
#include <deque>
#include <span>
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

}  // namespace quor
