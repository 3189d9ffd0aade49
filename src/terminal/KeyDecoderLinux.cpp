// The key decoder: what ncurses delivers (bytes, and the KEY_ codes of
// what it recognised) turned into console key bytes, or "need more" for a
// key still arriving. Pure: the terminal's bindings come in as a value.
#include "terminal/KeyDecoderLinux.h"

#include <curses.h>

#include <algorithm>
#include <optional>
#include <string>

#include "terminal/Glyphs.h"

namespace quor {

namespace {


constexpr uint8_t Esc = 27;

// What one key comes to: a character code, or 0 and a scan code.
struct ConsoleKey {
  uint8_t Char;
  uint8_t Scan;  // used when Char is 0
};

constexpr ConsoleKey Ordinary(uint8_t ch) {
  return {ch, 0};
}
constexpr ConsoleKey Extended(uint8_t scan) {
  return {0, scan};
}
constexpr ConsoleKey Unknown() {
  return {0, UnknownKeyScan};
}

// A key that ncurses names, what it gives, and what it gives after an ESC
// (a terminal that sends Alt as an ESC prefix); AltScan 0: no Alt form.
struct NamedKey {
  ConsoleKey Key;
  uint8_t AltScan;
};

// ncurses numbers xterm's modified function keys in blocks of twelve: plain,
// Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift. The PC keyboard lets Alt win over
// Ctrl and Ctrl over Shift.
std::optional<NamedKey> FunctionKey(int code) {
  if (code < KEY_F(1) || code > KEY_F(63)) return std::nullopt;
  const int n = code - KEY_F(1);
  const int block = n / 12;
  const int key = n % 12;
  constexpr uint8_t FirstTen[] = {59, 84, 94, 94, 104, 104};
  constexpr uint8_t ElevenTwelve[] = {133, 135, 137, 137, 139, 139};
  const uint8_t scan = static_cast<uint8_t>(key < 10 ? FirstTen[block] + key : ElevenTwelve[block] + key - 10);
  uint8_t alt = 0;
  if (block == 0) alt = static_cast<uint8_t>(key < 10 ? 104 + key : 139 + key - 10);
  return NamedKey{Extended(scan), alt};
}

struct NamedKeyRow {
  int Code;
  NamedKey Key;
};

// Shifted cursor keys give the same codes as plain ones, as on the PC.
const NamedKeyRow NamedKeys[] = {
    {KEY_HOME, {Extended(71), 151}},     {KEY_A1, {Extended(71), 151}},
    {KEY_FIND, {Extended(71), 151}},     {KEY_SHOME, {Extended(71), 151}},
    {KEY_UP, {Extended(72), 152}},       {KEY_SR, {Extended(72), 152}},
    {KEY_PPAGE, {Extended(73), 153}},    {KEY_A3, {Extended(73), 153}},
    {KEY_SPREVIOUS, {Extended(73), 153}}, {KEY_LEFT, {Extended(75), 155}},
    {KEY_SLEFT, {Extended(75), 155}},    {KEY_B2, {Extended(76), 0}},
    {KEY_RIGHT, {Extended(77), 157}},    {KEY_SRIGHT, {Extended(77), 157}},
    {KEY_END, {Extended(79), 159}},      {KEY_C1, {Extended(79), 159}},
    {KEY_SELECT, {Extended(79), 159}},   {KEY_SEND, {Extended(79), 159}},
    {KEY_DOWN, {Extended(80), 160}},     {KEY_SF, {Extended(80), 160}},
    {KEY_NPAGE, {Extended(81), 161}},    {KEY_C3, {Extended(81), 161}},
    {KEY_SNEXT, {Extended(81), 161}},    {KEY_IC, {Extended(82), 162}},
    {KEY_SIC, {Extended(82), 162}},      {KEY_DC, {Extended(83), 163}},
    {KEY_SDC, {Extended(83), 163}},      {KEY_BTAB, {Extended(15), 0}},
    {KEY_BACKSPACE, {Ordinary(8), 14}},  {KEY_ENTER, {Ordinary(13), 0}},
};

std::optional<NamedKey> LookUpNamed(int code, std::span<const KeyBinding> extended) {
  if (auto f = FunctionKey(code)) return f;
  for (const auto& row : NamedKeys) {
    if (row.Code == code) return row.Key;
  }
  for (const auto& binding : extended) {
    if (binding.Code == code) return NamedKey{Extended(binding.Scan), 0};
  }
  return std::nullopt;
}

// The PC scan code of a letter or digit key, the code that Alt with it gives;
// 0 for any other character.
uint8_t AltScan(int ch) {
  // Scan codes of A..Z on the PC keyboard.
  constexpr uint8_t Letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (ch >= 'a' && ch <= 'z') return Letters[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return Letters[ch - 'A'];
  if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(120 + ch - '1');
  if (ch == '0') return 129;
  return 0;
}

// A byte with its high bit set that is not a typed character: the terminal's
// 8-bit meta (xterm's default sends Alt-J as 0xEA).
ConsoleKey MetaByte(int byte) {
  const uint8_t scan = AltScan(byte & 0x7F);
  return scan != 0 ? Extended(scan) : Unknown();
}

ConsoleKey Cp437Key(char32_t codePoint) {
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp437Glyph(static_cast<uint8_t>(byte)) == codePoint) return Ordinary(static_cast<uint8_t>(byte));
  }
  return Unknown();
}

// One decoded key: how many input codes it took (0: needs more input).
struct Step {
  size_t Consumed;
  std::optional<ConsoleKey> Key;  // none: not a key (a resize)
  bool Resized;
};

constexpr Step NeedMore{0, std::nullopt, false};

bool IsByte(int code) {
  return code >= 0 && code <= 255;
}

// The cursor keys and what Ctrl and Alt with them give on the PC; the
// names are those of the terminal descriptions' modified keys (kUP5 is
// Ctrl-Up).
struct CursorKey {
  const char* Name;
  uint8_t Plain, Ctrl, Alt;
};
constexpr CursorKey CursorKeys[] = {
    {"kUP", 72, 141, 152},  {"kDN", 80, 145, 160},  {"kLFT", 75, 115, 155}, {"kRIT", 77, 116, 157},
    {"kHOM", 71, 119, 151}, {"kEND", 79, 117, 159}, {"kPRV", 73, 132, 153}, {"kNXT", 81, 118, 161},
    {"kIC", 82, 146, 162},  {"kDC", 83, 147, 163},
};
enum CursorIndex : uint8_t { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, NoCursorKey };

// xterm's modifier number: 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl, 6 Ctrl-Shift,
// 7 Ctrl-Alt, 8 all three. Alt wins over Ctrl, Ctrl over Shift.
std::optional<uint8_t> ModifiedCursorScan(const CursorKey& key, int modifier) {
  switch (modifier) {
    case 1: case 2: return key.Plain;
    case 5: case 6: return key.Ctrl;
    case 3: case 4: case 7: case 8: return key.Alt;
    default: return std::nullopt;
  }
}

// Function key n (1..12) with xterm's modifier, through ncurses' numbering
// of the modified function keys.
std::optional<ConsoleKey> ModifiedFunctionKey(int n, int modifier) {
  constexpr int Block[] = {0, 0, 1, 4, 5, 2, 3, 4, 4};  // by modifier 0..8
  if (modifier < 1 || modifier > 8) return std::nullopt;
  auto named = FunctionKey(KEY_F(Block[modifier] * 12 + n));
  if (!named) return std::nullopt;
  return named->Key;
}

// The common xterm and VT220 encodings, for when the terminal sends one its
// description does not name (cursor keys in the other keypad mode, say).
std::optional<ConsoleKey> KnownSequence(int final, const std::vector<int>& params) {
  const int first = params.empty() ? 1 : params[0];
  const int modifier = params.size() >= 2 ? params[1] : (final == '~' ? 1 : first);
  if (params.size() > 2) return std::nullopt;
  CursorIndex cursor = NoCursorKey;
  int function = 0;
  switch (final) {
    case 'A': cursor = Up; break;
    case 'B': cursor = Down; break;
    case 'C': cursor = Right; break;
    case 'D': cursor = Left; break;
    case 'H': cursor = Home; break;
    case 'F': cursor = End; break;
    case 'P': function = 1; break;
    case 'Q': function = 2; break;
    case 'R': function = 3; break;
    case 'S': function = 4; break;
    case '~':
      switch (first) {
        case 1: case 7: cursor = Home; break;
        case 2: cursor = Ins; break;
        case 3: cursor = Del; break;
        case 4: case 8: cursor = End; break;
        case 5: cursor = PgUp; break;
        case 6: cursor = PgDn; break;
        case 11: case 12: case 13: case 14: case 15: function = first - 10; break;
        case 17: case 18: case 19: case 20: case 21: function = first - 11; break;
        case 23: case 24: function = first - 12; break;
        default: return std::nullopt;
      }
      break;
    default:
      return std::nullopt;
  }
  if (function != 0) return ModifiedFunctionKey(function, modifier);
  auto scan = ModifiedCursorScan(CursorKeys[cursor], modifier);
  if (!scan) return std::nullopt;
  return Extended(*scan);
}

// ESC [ or ESC O that ncurses did not know: read to its final byte, so that
// none of its letters reaches a caller as a key of its own; one we know the
// meaning of gives its key, any other the unknown code.
Step ControlSequence(std::span<const int> in, bool moreMayCome) {
  const bool ss3 = in[1] == 'O';
  std::vector<int> params;
  bool plain = true;  // digits and semicolons only
  int current = -1;
  for (size_t i = 2; i < in.size(); ++i) {
    const int c = in[i];
    if (!IsByte(c)) return {i, Unknown(), false};
    if (c >= 0x40 && c <= 0x7E) {
      if (current >= 0) params.push_back(current);
      std::optional<ConsoleKey> key;
      if (plain) key = KnownSequence(c, params);
      return {i + 1, key ? *key : Unknown(), false};
    }
    if (c >= '0' && c <= '9') {
      current = std::min((current < 0 ? 0 : current) * 10 + (c - '0'), 1000);
    } else if (c == ';') {
      params.push_back(current < 0 ? 1 : current);
      current = -1;
    } else if (c >= 0x30 && c <= 0x3F) {
      plain = false;
    } else if (!ss3 && c >= 0x20 && c <= 0x2F) {
      plain = false;
    } else {
      return {i, Unknown(), false};
    }
  }
  if (moreMayCome) return NeedMore;
  // ESC O on its own is Alt-O typed; ESC [ on its own is nobody's key.
  if (ss3 && in.size() == 2) return {2, Extended(AltScan('O')), false};
  return {in.size(), Unknown(), false};
}

Step EscapePrefixed(std::span<const int> in, const KeyDecoding& d) {
  if (in.size() == 1) return d.MoreMayCome && !d.EscWaited ? NeedMore : Step{1, Ordinary(Esc), false};
  const int next = in[1];
  if (next == '[' || next == 'O') return ControlSequence(in, d.MoreMayCome);
  if (IsByte(next)) {
    if (const uint8_t scan = AltScan(next); scan != 0) return {2, Extended(scan), false};
  } else if (auto named = LookUpNamed(next, d.Extended); named && named->AltScan != 0) {
    return {2, Extended(named->AltScan), false};
  }
  // Esc stands; what follows is a key of its own.
  return {1, Ordinary(Esc), false};
}

// A byte of 0x80 and above in a UTF-8 locale: a whole valid character, else
// a meta byte.
Step HighByte(std::span<const int> in, bool moreMayCome) {
  const int lead = in[0];
  size_t length = 0;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = static_cast<char32_t>(lead & 0x1F);
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = static_cast<char32_t>(lead & 0x0F);
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = static_cast<char32_t>(lead & 0x07);
  } else {
    return {1, MetaByte(lead), false};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= in.size()) return moreMayCome ? NeedMore : Step{1, MetaByte(lead), false};
    const int c = in[i];
    // The second byte's range excludes overlong forms, surrogates and code
    // points past U+10FFFF.
    int low = 0x80, high = 0xBF;
    if (i == 1) {
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (!IsByte(c) || c < low || c > high) return {1, MetaByte(lead), false};
    codePoint = (codePoint << 6) | static_cast<char32_t>(c & 0x3F);
  }
  return {length, Cp437Key(codePoint), false};
}

Step DecodeOne(std::span<const int> in, const KeyDecoding& d) {
  const int c = in[0];
  if (c == KEY_RESIZE) return {1, std::nullopt, true};
  if (!IsByte(c)) {
    auto named = LookUpNamed(c, d.Extended);
    return {1, named ? named->Key : Unknown(), false};
  }
  if (c == Esc) return EscapePrefixed(in, d);
  if (c >= 0x80) return d.Utf8 ? HighByte(in, d.MoreMayCome) : Step{1, MetaByte(c), false};
  // Ctrl-@ (the PC gives it as scan code 3); DEL is what Backspace sends.
  if (c == 0) return {1, Extended(3), false};
  if (c == 127) return {1, Ordinary(8), false};
  return {1, Ordinary(static_cast<uint8_t>(c)), false};
}

}  // namespace

DecodedKeys DecodeKeys(const KeyDecoding& input, std::vector<uint8_t>& out) {
  DecodedKeys result{0, false};
  std::span<const int> rest = input.Input;
  while (!rest.empty()) {
    const Step step = DecodeOne(rest, input);
    if (step.Consumed == 0) break;
    result.Consumed += step.Consumed;
    result.Resized = result.Resized || step.Resized;
    rest = rest.subspan(step.Consumed);
    if (!step.Key) continue;
    out.push_back(step.Key->Char);
    if (step.Key->Char == 0) out.push_back(step.Key->Scan);
  }
  return result;
}

bool NeedsTerminalBindings(std::span<const int> codes) {
  for (int c : codes) {
    if (!IsByte(c) && c != KEY_RESIZE && !LookUpNamed(c, {})) return true;
  }
  return false;
}

std::vector<ModifiedKeyName> ModifiedKeyNames() {
  // Modifier suffixes: none and 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl,
  // 6 Shift-Ctrl, 7 Ctrl-Alt, 8 all three.
  constexpr const char* Suffixes[] = {"", "2", "3", "4", "5", "6", "7", "8"};
  std::vector<ModifiedKeyName> names;
  for (const auto& key : CursorKeys) {
    for (const char* suffix : Suffixes) {
      const int modifier = suffix[0] == 0 ? 2 : suffix[0] - '0';
      if (auto scan = ModifiedCursorScan(key, modifier)) names.push_back({std::string(key.Name) + suffix, *scan});
    }
  }
  return names;
}

}  // namespace quor
