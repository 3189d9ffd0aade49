// Text between the board's code page 437 and the UTF-8 of the Linux side:
// board names printed on standard output, the user's paths shown in cells,
// and any bytes put into a line on standard error.
#pragma once
#include <string>
#include <string_view>

namespace quor {

// Every byte as its glyph (0 a space, 1..31 the PC's symbols): never a
// control character.
std::string Utf8FromCp437(std::string_view cp437);
// A board text for a line of plain text (a script's output, a log):
// every control character (a tab, a line's end) a space, so that the text
// stays one field of one line; every other byte its glyph in UTF-8, or,
// where `utf8` is false, its ASCII stand-in.
std::string PlainText(std::string_view cp437, bool utf8);
// UTF-8 text for the cells: each character as the code page 437 byte with
// its glyph, '?' where there is none; a byte that starts no valid sequence
// is kept as it is.
std::string Cp437FromUtf8(std::string_view utf8);
// Bytes of unknown encoding, made safe for a terminal: valid UTF-8 of
// printable characters kept, every other byte as its code page 437 glyph.
std::string PrintableUtf8(std::string_view bytes);

}  // namespace quor
