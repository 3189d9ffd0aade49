// The key decoder: what ncurses delivers (bytes, and the KEY_ codes of
// what it recognised) turned into console key bytes, or "need more" for a
// key still arriving. Pure: the terminal's bindings come in as a value.
#include "terminal/KeyDecoderLinux.h"

#include <curses.h>

#include <algorithm>
#include <optional>
#include <string>

#include "terminal/PcKeys.h"

namespace quor {

namespace {


constexpr uint8_t Esc = 27;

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
  const int key = n % 12 + 1;
  const uint8_t scan = FunctionKeyScan(key, block == 1 || block == 3 || block == 5, block == 2 || block == 3, block >= 4);
  const uint8_t alt = block == 0 ? FunctionKeyScan(key, false, false, true) : 0;
  return NamedKey{.Key = Extended(scan), .AltScan = alt};
}

struct NamedKeyRow {
  int Code;
  NamedKey Key;
};

// A cursor key plain, and with Alt after an ESC.
NamedKey Cursor(CursorKey key) {
  const CursorScans scans = CursorKeyScans(key);
  return {.Key = Extended(scans.Plain), .AltScan = scans.Alt};
}

// Shifted cursor keys give the same codes as plain ones, as on the PC.
const NamedKeyRow NamedKeys[] = {
    {KEY_HOME, Cursor(CursorKey::Home)},   {KEY_A1, Cursor(CursorKey::Home)},
    {KEY_FIND, Cursor(CursorKey::Home)},   {KEY_SHOME, Cursor(CursorKey::Home)},
    {KEY_UP, Cursor(CursorKey::Up)},       {KEY_SR, Cursor(CursorKey::Up)},
    {KEY_PPAGE, Cursor(CursorKey::PgUp)},  {KEY_A3, Cursor(CursorKey::PgUp)},
    {KEY_SPREVIOUS, Cursor(CursorKey::PgUp)}, {KEY_LEFT, Cursor(CursorKey::Left)},
    {KEY_SLEFT, Cursor(CursorKey::Left)},  {KEY_B2, Cursor(CursorKey::Centre)},
    {KEY_RIGHT, Cursor(CursorKey::Right)}, {KEY_SRIGHT, Cursor(CursorKey::Right)},
    {KEY_END, Cursor(CursorKey::End)},     {KEY_C1, Cursor(CursorKey::End)},
    {KEY_SELECT, Cursor(CursorKey::End)},  {KEY_SEND, Cursor(CursorKey::End)},
    {KEY_DOWN, Cursor(CursorKey::Down)},   {KEY_SF, Cursor(CursorKey::Down)},
    {KEY_NPAGE, Cursor(CursorKey::PgDn)},  {KEY_C3, Cursor(CursorKey::PgDn)},
    {KEY_SNEXT, Cursor(CursorKey::PgDn)},  {KEY_IC, Cursor(CursorKey::Ins)},
    {KEY_SIC, Cursor(CursorKey::Ins)},     {KEY_DC, Cursor(CursorKey::Del)},
    {KEY_SDC, Cursor(CursorKey::Del)},     {KEY_BTAB, {Extended(15), 0}},
    {KEY_BACKSPACE, {Ordinary(8), 14}},    {KEY_ENTER, {Ordinary(13), 0}},
};

std::optional<NamedKey> LookUpNamed(int code, std::span<const KeyBinding> extended) {
  if (auto f = FunctionKey(code)) return f;
  for (const auto& row : NamedKeys) {
    if (row.Code == code) return row.Key;
  }
  for (const auto& binding : extended) {
    if (binding.Code == code) return NamedKey{.Key = Extended(binding.Scan), .AltScan = 0};
  }
  return std::nullopt;
}

// A byte with its high bit set that is not a typed character: the terminal's
// 8-bit meta (xterm's default sends Alt-J as 0xEA).
ConsoleKey MetaByte(int byte) {
  const uint8_t scan = AltScan(byte & 0x7F);
  return scan != 0 ? Extended(scan) : Unknown();
}

// One decoded key: how many input codes it took (0: needs more input).
struct Step {
  size_t Consumed;
  std::optional<ConsoleKey> Key;  // none: not a key (a resize)
  bool Resized = false;
};

constexpr Step NeedMore{.Consumed = 0, .Key = std::nullopt};

bool IsByte(int code) {
  return code >= 0 && code <= 255;
}

// The cursor keys by the names of the terminal descriptions' modified keys
// (kUP5 is Ctrl-Up).
struct CursorKeyName {
  const char* Name;
  CursorKey Key;
};
constexpr CursorKeyName CursorKeyNames[] = {
    {"kUP", CursorKey::Up},     {"kDN", CursorKey::Down}, {"kLFT", CursorKey::Left}, {"kRIT", CursorKey::Right},
    {"kHOM", CursorKey::Home},  {"kEND", CursorKey::End}, {"kPRV", CursorKey::PgUp}, {"kNXT", CursorKey::PgDn},
    {"kIC", CursorKey::Ins},    {"kDC", CursorKey::Del},
};

// xterm's modifier number: 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl, 6 Ctrl-Shift,
// 7 Ctrl-Alt, 8 all three. Alt wins over Ctrl, Ctrl over Shift.
std::optional<uint8_t> ModifiedCursorScan(const CursorScans& key, int modifier) {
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
  std::optional<CursorKey> cursor;
  int function = 0;
  switch (final) {
    case 'A': cursor = CursorKey::Up; break;
    case 'B': cursor = CursorKey::Down; break;
    case 'C': cursor = CursorKey::Right; break;
    case 'D': cursor = CursorKey::Left; break;
    case 'H': cursor = CursorKey::Home; break;
    case 'F': cursor = CursorKey::End; break;
    case 'P': function = 1; break;
    case 'Q': function = 2; break;
    case 'R': function = 3; break;
    case 'S': function = 4; break;
    case '~':
      switch (first) {
        case 1: case 7: cursor = CursorKey::Home; break;
        case 2: cursor = CursorKey::Ins; break;
        case 3: cursor = CursorKey::Del; break;
        case 4: case 8: cursor = CursorKey::End; break;
        case 5: cursor = CursorKey::PgUp; break;
        case 6: cursor = CursorKey::PgDn; break;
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
  auto scan = ModifiedCursorScan(CursorKeyScans(*cursor), modifier);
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
    if (!IsByte(c)) return {.Consumed = i, .Key = Unknown()};
    if (c >= 0x40 && c <= 0x7E) {
      if (current >= 0) params.push_back(current);
      std::optional<ConsoleKey> key;
      if (plain) key = KnownSequence(c, params);
      return {.Consumed = i + 1, .Key = key ? *key : Unknown()};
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
      return {.Consumed = i, .Key = Unknown()};
    }
  }
  if (moreMayCome) return NeedMore;
  // ESC O on its own is Alt-O typed; ESC [ on its own is nobody's key.
  if (ss3 && in.size() == 2) return {.Consumed = 2, .Key = Extended(AltScan('O'))};
  return {.Consumed = in.size(), .Key = Unknown()};
}

Step EscapePrefixed(std::span<const int> in, const KeyDecoding& d) {
  if (in.size() == 1) return d.MoreMayCome && !d.EscWaited ? NeedMore : Step{.Consumed = 1, .Key = Ordinary(Esc)};
  const int next = in[1];
  if (next == '[' || next == 'O') return ControlSequence(in, d.MoreMayCome);
  if (IsByte(next)) {
    if (const uint8_t scan = AltScan(next); scan != 0) return {.Consumed = 2, .Key = Extended(scan)};
  } else if (auto named = LookUpNamed(next, d.Extended); named && named->AltScan != 0) {
    return {.Consumed = 2, .Key = Extended(named->AltScan)};
  }
  // Esc stands; what follows is a key of its own.
  return {.Consumed = 1, .Key = Ordinary(Esc)};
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
    return {.Consumed = 1, .Key = MetaByte(lead)};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= in.size()) return moreMayCome ? NeedMore : Step{.Consumed = 1, .Key = MetaByte(lead)};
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
    if (!IsByte(c) || c < low || c > high) return {.Consumed = 1, .Key = MetaByte(lead)};
    codePoint = (codePoint << 6) | static_cast<char32_t>(c & 0x3F);
  }
  return {.Consumed = length, .Key = Cp437Key(codePoint)};
}

Step DecodeOne(std::span<const int> in, const KeyDecoding& d) {
  const int c = in[0];
  if (c == KEY_RESIZE) return {.Consumed = 1, .Key = std::nullopt, .Resized = true};
  if (!IsByte(c)) {
    auto named = LookUpNamed(c, d.Extended);
    return {.Consumed = 1, .Key = named ? named->Key : Unknown()};
  }
  if (c == Esc) return EscapePrefixed(in, d);
  if (c >= 0x80) return d.Utf8 ? HighByte(in, d.MoreMayCome) : Step{.Consumed = 1, .Key = MetaByte(c)};
  // Ctrl-@ (the PC gives it as scan code 3); DEL is what Backspace sends.
  if (c == 0) return {.Consumed = 1, .Key = Extended(3)};
  if (c == 127) return {.Consumed = 1, .Key = Ordinary(8)};
  return {.Consumed = 1, .Key = Ordinary(static_cast<uint8_t>(c))};
}

}  // namespace

DecodedKeys DecodeKeys(const KeyDecoding& input, std::vector<uint8_t>& out) {
  DecodedKeys result{.Consumed = 0, .Resized = false};
  std::span<const int> rest = input.Input;
  while (!rest.empty()) {
    const Step step = DecodeOne(rest, input);
    if (step.Consumed == 0) break;
    result.Consumed += step.Consumed;
    result.Resized = result.Resized || step.Resized;
    rest = rest.subspan(step.Consumed);
    if (step.Key) AppendKey(*step.Key, out);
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
  for (const auto& key : CursorKeyNames) {
    for (const char* suffix : Suffixes) {
      const int modifier = suffix[0] == 0 ? 2 : suffix[0] - '0';
      if (auto scan = ModifiedCursorScan(CursorKeyScans(key.Key), modifier)) {
        names.push_back({std::string(key.Name) + suffix, *scan});
      }
    }
  }
  return names;
}

}  // namespace quor
