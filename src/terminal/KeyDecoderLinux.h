// The key decoder: what the terminal sends, as ncurses delivers it, into
// console key bytes (an ordinary key as its character code, an extended key
// as 0 and its PC scan code), or "need more" for a key still arriving. Pure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "terminal/PcKeys.h"

namespace quor {

// An ncurses key code that the terminal's description adds (kLFT5 and the
// like) and the scan code it stands for.
struct KeyBinding {
  int Code;
  uint8_t Scan;
};

struct KeyDecoding {
  std::span<const int> Input;  // what ncurses delivered, oldest first: bytes 0..255 and KEY_ codes
  bool MoreMayCome;            // false once the look-ahead found nothing more
  bool Utf8;                   // the locale is UTF-8: high bytes may be typed characters
  std::span<const KeyBinding> Extended;
  // An ESC delivered last, on its own, has had its escape wait already
  // (ncurses hands it over only when nothing of a key followed in time): it
  // is the Esc key, with no look-ahead of ours after it.
  bool EscWaited = false;
};

// How long a partial sequence (the first byte of a UTF-8 character, an
// escape sequence ncurses does not know) waits for the rest before it stands
// as it is. A lone Esc has had ncurses' own escape wait.
constexpr int KeyLookAheadMs = 20;

// The bindings of the modified cursor keys that the running terminal's
// description defines (needs the terminal set up; InputWaitLinux.cpp).
std::vector<KeyBinding> ExtendedKeyBindings();

struct DecodedKeys {
  size_t Consumed;  // input codes used; the rest is the start of a key still arriving
  bool Resized;     // the terminal changed size
};

// Appends the console bytes of every complete key of the input to `out`.
// With MoreMayCome false, everything is consumed.
DecodedKeys DecodeKeys(const KeyDecoding& input, std::vector<uint8_t>& out);

// True when a code is a key that only the terminal's own bindings can name.
bool NeedsTerminalBindings(std::span<const int> codes);

// A modified cursor key as the terminal descriptions name it (kUP5 is
// Ctrl-Up) and the scan code it stands for on the PC.
struct ModifiedKeyName {
  std::string Name;
  uint8_t Scan;
};
std::vector<ModifiedKeyName> ModifiedKeyNames();

}  // namespace quor
