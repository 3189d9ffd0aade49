// The PC keyboard's codes.
#include "terminal/PcKeys.h"

#include "terminal/Glyphs.h"

namespace quor {

// Maps keys to PC codes through fixed tables and writes them out as bytes, with no state kept
// between calls. The decoders build a ConsoleKey from these lookups and hand it to AppendKey,
// which adds the scan code only after a zero character.
void AppendKey(ConsoleKey key, std::vector<uint8_t>& out) {
  out.push_back(key.Char);
  if (key.Char == 0) out.push_back(key.Scan);
}

uint8_t AltScan(int ch) {
  // Scan codes of A..Z on the PC keyboard.
  constexpr uint8_t Letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (ch >= 'a' && ch <= 'z') return Letters[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return Letters[ch - 'A'];
  // '1' gives 120 and '9' gives 128; '0' follows at 129, so it needs its own case.
  if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(120 + ch - '1');
  if (ch == '0') return 129;
  return 0;
}

CursorScans CursorKeyScans(CursorKey key) {
  // Rows follow the order of CursorKey, whose value is the index: reorder both together.
  constexpr CursorScans Scans[] = {
      {72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157}, {71, 119, 151}, {79, 117, 159},
      {73, 132, 153}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163}, {76, 143, 0},
  };
  return Scans[static_cast<int>(key)];
}

uint8_t FunctionKeyScan(int n, bool shift, bool ctrl, bool alt) {
  const int firstTen = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
  // F11 and F12 don't continue the first ten's run: Ctrl-F10 is 103, Ctrl-F11 137.
  const int elevenTwelve = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
  return static_cast<uint8_t>(n <= 10 ? firstTen + n - 1 : elevenTwelve + n - 11);
}

ConsoleKey Cp437Key(char32_t codePoint) {
  if (codePoint < 0x80) return Ordinary(static_cast<uint8_t>(codePoint));
  for (int byte = 128; byte < 256; ++byte) {
    // The lowest matching byte wins.
    if (Cp437Glyph(static_cast<uint8_t>(byte)) == codePoint) return Ordinary(static_cast<uint8_t>(byte));
  }
  return Unknown();
}

}  // namespace quor
