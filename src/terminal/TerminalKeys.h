// The terminal's input half: the break signals, the wait for input, and the
// decoding of what the terminal sends into console key bytes (an ordinary
// key as its character code, an extended key as 0 and its PC scan code).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quor {

// The scan code of every key sequence that is not one of ours (an escape
// sequence nobody knows, a meta byte of no letter, a character outside code
// page 437): 300 + 255 = 555, a code no caller acts on. No PC key has it.
constexpr uint8_t UnknownKeyScan = 255;

// How long a partial sequence (a lone Esc, the first byte of a UTF-8
// character) waits for the rest before it stands as it is.
constexpr int KeyLookAheadMs = 20;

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
};

struct DecodedKeys {
  size_t Consumed;  // input codes used; the rest is the start of a key still arriving
  bool Resized;     // the terminal changed size
};

// Appends the console bytes of every complete key of the input to `out`.
// With MoreMayCome false, everything is consumed.
DecodedKeys DecodeKeys(const KeyDecoding& input, std::vector<uint8_t>& out);

// The bindings of the modified cursor keys that the running terminal's
// description defines (needs the terminal set up).
std::vector<KeyBinding> ExtendedKeyBindings();

// Installs the handlers for SIGINT, SIGQUIT, SIGTERM and SIGHUP; must run
// before the terminal is set up (ncurses keeps handlers that are already set).
void InstallBreakSignals();

}  // namespace quor
