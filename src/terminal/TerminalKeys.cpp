// The terminal's input half: the break signals, the wait in poll(), and the
// key decoder that turns what ncurses delivers into console key bytes.
#include "terminal/TerminalKeys.h"

#include <curses.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <string>

#include "terminal/Console.h"
#include "terminal/Glyphs.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalState.h"

namespace quor {

namespace {

// Set by the break signals' handler; the only state outside the aggregates.
volatile sig_atomic_t BreakSignal = 0;

void OnBreakSignal(int) {
  BreakSignal = 1;
}

constexpr int BreakSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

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

Step EscapePrefixed(std::span<const int> in, bool moreMayCome, std::span<const KeyBinding> extended) {
  if (in.size() == 1) return moreMayCome ? NeedMore : Step{1, Ordinary(Esc), false};
  const int next = in[1];
  if (next == '[' || next == 'O') return ControlSequence(in, moreMayCome);
  if (IsByte(next)) {
    if (const uint8_t scan = AltScan(next); scan != 0) return {2, Extended(scan), false};
  } else if (auto named = LookUpNamed(next, extended); named && named->AltScan != 0) {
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
  if (c == Esc) return EscapePrefixed(in, d.MoreMayCome, d.Extended);
  if (c >= 0x80) return d.Utf8 ? HighByte(in, d.MoreMayCome) : Step{1, MetaByte(c), false};
  // Ctrl-@ (the PC gives it as scan code 3); DEL is what Backspace sends.
  if (c == 0) return {1, Extended(3), false};
  if (c == 127) return {1, Ordinary(8), false};
  return {1, Ordinary(static_cast<uint8_t>(c)), false};
}

// --- The wait --------------------------------------------------------------

enum class Wait : uint8_t { Input, Timeout, Interrupted, Gone };

// One wait in the operating system; `mask` is put in force while waiting, so
// that a signal blocked before the test cannot slip in before the wait.
Wait WaitForInput(int timeoutMs, const sigset_t* mask) {
  pollfd fd{Term.InFd, POLLIN, 0};
  timespec limit{};
  const timespec* limitPtr = nullptr;
  if (timeoutMs >= 0) {
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    limitPtr = &limit;
  }
  const int ready = ppoll(&fd, 1, limitPtr, mask);
  if (ready < 0) return errno == EINTR ? Wait::Interrupted : Wait::Gone;
  if (ready == 0) return Wait::Timeout;
  if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wait::Gone;
  return Wait::Input;
}

// Everything ncurses can hand over now, without waiting. False when the
// terminal has gone: `afterInput` says poll() reported input, so that
// nothing read means the end of the input, not an empty queue.
bool ReadCodes(std::vector<int>& codes, bool afterInput) {
  errno = 0;
  int c = wgetch(Term.KeyPad);
  if (c == ERR) return !afterInput || errno == EINTR;
  while (c != ERR) {
    codes.push_back(c);
    c = wgetch(Term.KeyPad);
  }
  return true;
}

bool NeedsExtendedBindings(const std::vector<int>& codes) {
  for (int c : codes) {
    if (!IsByte(c) && c != KEY_RESIZE && !LookUpNamed(c, {})) return true;
  }
  return false;
}

// Reads what arrived and decodes it into Console.Pending; a key still
// arriving gets a short look-ahead for its rest.
void TakeInput(bool afterInput) {
  std::vector<int> codes;
  if (!ReadCodes(codes, afterInput)) {
    Console.BreakPending = true;
    return;
  }
  if (codes.empty()) return;
  std::vector<KeyBinding> extended;
  if (NeedsExtendedBindings(codes)) extended = ExtendedKeyBindings();
  std::vector<uint8_t> bytes;
  bool resized = false;
  bool moreMayCome = true;
  while (!codes.empty()) {
    const DecodedKeys done = DecodeKeys({codes, moreMayCome, Term.Utf8, extended}, bytes);
    resized = resized || done.Resized;
    codes.erase(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(done.Consumed));
    if (codes.empty()) break;
    const Wait more = WaitForInput(KeyLookAheadMs, nullptr);
    if (more == Wait::Gone) Console.BreakPending = true;
    const size_t before = codes.size();
    if (more == Wait::Input || more == Wait::Interrupted) ReadCodes(codes, false);
    if (codes.size() == before) moreMayCome = false;
  }
  Console.Pending.insert(Console.Pending.end(), bytes.begin(), bytes.end());
  if (resized) {
    Console.Columns = COLS;
    Console.Lines = LINES;
    Console.SizeChanged = true;
    // Too small, the key wait shows a notice instead; while one stands, it
    // decides when the cells come back.
    const bool tooSmall = COLS < MinTerminalColumns || LINES < MinTerminalLines;
    if (!tooSmall && !Term.NoticeUp) TerminalRepaintAll();
  }
}

bool TakeBreakSignal() {
  if (BreakSignal != 0) Console.BreakPending = true;
  return Console.BreakPending;
}

bool KeyOrBreak() {
  TakeBreakSignal();
  return Console.BreakPending || !Console.Pending.empty();
}

constexpr uint64_t KeyCheckIntervalMs = 2;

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

std::vector<KeyBinding> ExtendedKeyBindings() {
  // Modifier suffixes: none and 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl,
  // 6 Shift-Ctrl, 7 Ctrl-Alt, 8 all three.
  constexpr const char* Suffixes[] = {"", "2", "3", "4", "5", "6", "7", "8"};
  std::vector<KeyBinding> bindings;
  for (const auto& key : CursorKeys) {
    for (const char* suffix : Suffixes) {
      const std::string name = std::string(key.Name) + suffix;
      const char* sequence = tigetstr(name.c_str());
      if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
      const int code = key_defined(sequence);
      if (code <= 0) continue;
      const int modifier = suffix[0] == 0 ? 2 : suffix[0] - '0';
      if (auto scan = ModifiedCursorScan(key, modifier)) bindings.push_back({code, *scan});
    }
  }
  return bindings;
}

void InstallBreakSignals() {
  BreakSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a break must wake the wait at once.
  action.sa_flags = 0;
  for (int sig : BreakSignals) sigaction(sig, &action, nullptr);
}

bool TerminalPoll(int timeoutMs) {
  if (KeyOrBreak()) return true;
  if (!Term.Open || Term.KeyPad == nullptr) {
    // No terminal to read from: end as a break rather than wait for nothing.
    Console.BreakPending = true;
    return true;
  }
  if (timeoutMs == 0) {
    // The scan's test runs once per header read: look at the terminal at
    // most every 2 ms. A break signal is still seen at once (KeyOrBreak).
    const uint64_t now = ConsoleClockMs();
    if (now - Console.LastKeyCheckMs < KeyCheckIntervalMs) return false;
    Console.LastKeyCheckMs = now;
    const Wait w = WaitForInput(0, nullptr);
    if (w == Wait::Gone) Console.BreakPending = true;
    if (w == Wait::Input) TakeInput(true);
    return KeyOrBreak();
  }
  // The break signals and SIGWINCH stay blocked from the last look until
  // ppoll() lets them in, so none arrives unseen just before the wait.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int sig : BreakSignals) sigaddset(&blocked, sig);
  sigaddset(&blocked, SIGWINCH);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  TakeInput(false);  // what ncurses holds already, and a resize it noticed
  if (!KeyOrBreak()) {
    const Wait w = WaitForInput(timeoutMs, &previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (w == Wait::Gone) Console.BreakPending = true;
    if (!TakeBreakSignal()) {
      if (w == Wait::Input) TakeInput(true);
      if (w == Wait::Interrupted) TakeInput(false);
    }
  } else {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  return KeyOrBreak();
}

}  // namespace quor
