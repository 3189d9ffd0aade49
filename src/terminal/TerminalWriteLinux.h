// What the front end's parts send to the terminal: terminfo strings, the
// program's own text, and what ncurses writes, all gathered and handed to
// the terminal in one write per frame.
#pragma once
#include <string>
#include <string_view>

namespace quor {

// xterm's switch that has Alt send an ESC prefix.
constexpr std::string_view MetaSendsEscapeOn = "\x1b[?1036h";
constexpr std::string_view MetaSendsEscapeOff = "\x1b[?1036l";

// A terminfo string, or empty when the terminal has none.
const char* Capability(const char* name);
// The gathering: each of these adds to what FlushOut sends.
// A terminfo string, its padding ("$<5>") handled by the terminfo library.
void SendCapability(const char* value);
void WriteOut(std::string_view bytes);
// 1-based; nothing where the terminal cannot address the cursor.
void WriteCursorPos(int col, int row);
// Attributes off, and the terminal's own colours where it has colours.
void SendDefaultColours();
// Between these, what ncurses writes is gathered with the rest (except in
// the first update after a child, which sets the terminal's modes too).
// Only for ncurses' output: no call in between may set the terminal's modes
// or ask its size, since ncurses makes those on the descriptor it writes to.
void BeginCursesOutput();
void EndCursesOutput();
// Hands everything gathered to the terminal in one write.
void FlushOut();

// The program's own text as it may go to the terminal: at most `room`
// characters, any but printable ASCII as a space.
std::string PrintableText(std::string_view text, int room);
int Clip(int value, int low, int high);

}  // namespace quor
