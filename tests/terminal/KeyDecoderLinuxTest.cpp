// The key decoder as one table of what ncurses delivers and the console
// bytes that must come out.
#include "terminal/KeyDecoderLinux.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor {
namespace {

struct DecodeCase {
  const char* name;
  // Holds bytes from 0 to 255 and ncurses KEY_ codes mixed, as wgetch returns both as ints.
  std::vector<int> input;
  // Decides what becomes of an unfinished start: 27 alone gives nothing and is left when true, and
  // gives 27 when false. The start 27, '[', '1', ';' waits likewise, or is closed off as 0, 255.
  bool moreMayCome;
  // Decides how high bytes are read. 0xC3 0xA9 is one character, 130, when true. When false each
  // byte is a meta key with its top bit removed: 0xC3 is 'C', scan 46, and 0xA9 is ')', which has
  // no Alt code and gives 255.
  bool utf8;
  // An ordinary key is one byte; a key without a character is 0 and then a scan code, with 255 as
  // the code when there is none to give. A 255 without the 0 is a character, the no-break space.
  std::vector<uint8_t> want;
  // Zero where the decoder must leave the input to be offered again with what follows.
  size_t consumed;  // of the input
  // Makes a lone 27 final even while more may come, but a started sequence such as 27, '[', '1'
  // still waits.
  bool escWaited = false;  // ncurses waited out an ESC it handed over alone
};

// An input of 0 comes out as 0, 3, because a bare 0 would be read as the first half of a scan-code
// pair.
TEST(DecodeKeys, GivesTheConsoleBytesOfEachKey) {
  constexpr bool More = true, Done = false, Utf8 = true, Bytes = false;
  // Function keys run in blocks of twelve: KEY_F(22) is 22 - 12 = F10 with Shift, so 84 + 9 = 93.
  // In a sequence the number after the semicolon is one more than the modifier bits, Shift 1, Alt
  // 2, Ctrl 4: "1;5D" has 5 - 1 = 4, Ctrl-Left, 115, and "15;2~" is F5 with Shift, 88. A malformed
  // UTF-8 run falls back to meta byte by byte, so 0xE0 0x80 0x80 gives three pairs, not one.
  const std::vector<DecodeCase> cases = {
      // Function and cursor keys, as ncurses names them.
      {"F1", {KEY_F(1)}, Done, Utf8, {0, 59}, 1},
      {"F10", {KEY_F(10)}, Done, Utf8, {0, 68}, 1},
      {"F11", {KEY_F(11)}, Done, Utf8, {0, 133}, 1},
      {"F12", {KEY_F(12)}, Done, Utf8, {0, 134}, 1},
      {"Shift-F1 (xterm's F13)", {KEY_F(13)}, Done, Utf8, {0, 84}, 1},
      {"Shift-F10", {KEY_F(22)}, Done, Utf8, {0, 93}, 1},
      {"Ctrl-F1 (F25)", {KEY_F(25)}, Done, Utf8, {0, 94}, 1},
      {"Ctrl-F10", {KEY_F(34)}, Done, Utf8, {0, 103}, 1},
      {"Alt-F1 (F49)", {KEY_F(49)}, Done, Utf8, {0, 104}, 1},
      {"Alt-F10", {KEY_F(58)}, Done, Utf8, {0, 113}, 1},
      {"Home", {KEY_HOME}, Done, Utf8, {0, 71}, 1},
      {"Up", {KEY_UP}, Done, Utf8, {0, 72}, 1},
      {"PgUp", {KEY_PPAGE}, Done, Utf8, {0, 73}, 1},
      {"Left", {KEY_LEFT}, Done, Utf8, {0, 75}, 1},
      {"Right", {KEY_RIGHT}, Done, Utf8, {0, 77}, 1},
      {"End", {KEY_END}, Done, Utf8, {0, 79}, 1},
      {"Down", {KEY_DOWN}, Done, Utf8, {0, 80}, 1},
      {"PgDn", {KEY_NPAGE}, Done, Utf8, {0, 81}, 1},
      {"Ins", {KEY_IC}, Done, Utf8, {0, 82}, 1},
      {"Del", {KEY_DC}, Done, Utf8, {0, 83}, 1},
      {"Shift-Tab", {KEY_BTAB}, Done, Utf8, {0, 15}, 1},
      {"a key ncurses knows and we do not", {KEY_MOUSE}, Done, Utf8, {0, 255}, 1},

      // Ordinary keys.
      {"Enter", {13}, Done, Utf8, {13}, 1},
      {"keypad Enter", {KEY_ENTER}, Done, Utf8, {13}, 1},
      {"v", {'v'}, Done, Utf8, {118}, 1},
      {"Q", {'Q'}, Done, Utf8, {81}, 1},
      {"Ctrl-C read as a key", {3}, Done, Utf8, {3}, 1},
      {"Backspace sending DEL", {127}, Done, Utf8, {8}, 1},
      {"Backspace as ncurses names it", {KEY_BACKSPACE}, Done, Utf8, {8}, 1},
      {"Ctrl-@ is never a lone 0", {0}, Done, Utf8, {0, 3}, 1},
      {"keys in a row", {'a', KEY_F(1), 'b'}, Done, Utf8, {'a', 0, 59, 'b'}, 3},

      // Esc and Alt.
      {"a lone Esc waits for the look-ahead", {27}, More, Utf8, {}, 0},
      {"a lone Esc after the look-ahead", {27}, Done, Utf8, {27}, 1},
      {"Alt-J as ESC j", {27, 'j'}, More, Utf8, {0, 36}, 2},
      {"Alt-J as ESC J", {27, 'J'}, More, Utf8, {0, 36}, 2},
      {"Alt-Q", {27, 'q'}, More, Utf8, {0, 16}, 2},
      {"Alt-P", {27, 'p'}, More, Utf8, {0, 25}, 2},
      {"Alt-A", {27, 'a'}, More, Utf8, {0, 30}, 2},
      {"Alt-L", {27, 'l'}, More, Utf8, {0, 38}, 2},
      {"Alt-Z", {27, 'z'}, More, Utf8, {0, 44}, 2},
      {"Alt-M", {27, 'm'}, More, Utf8, {0, 50}, 2},
      {"Alt-1", {27, '1'}, More, Utf8, {0, 120}, 2},
      {"Alt-0", {27, '0'}, More, Utf8, {0, 129}, 2},
      {"Alt-F1 as ESC and F1", {27, KEY_F(1)}, More, Utf8, {0, 104}, 2},
      {"Alt-Up as ESC and Up", {27, KEY_UP}, More, Utf8, {0, 152}, 2},
      {"Esc then a character that has no Alt code", {27, '-'}, Done, Utf8, {27, '-'}, 2},
      {"Esc twice", {27, 27}, Done, Utf8, {27, 27}, 2},
      {"ESC O on its own is Alt-O", {27, 'O'}, Done, Utf8, {0, 24}, 2},
      {"a lone Esc that ncurses waited out needs no look-ahead", {27}, More, Utf8, {27}, 1, true},
      {"Alt-J that ncurses handed over as ESC j", {27, 'j'}, More, Utf8, {0, 36}, 2, true},
      {"a sequence still arriving after an ESC ncurses let go", {27, '[', '1'}, More, Utf8, {}, 0, true},

      // Sequences ncurses did not know: the common encodings give their keys,
      // anything else one code, never stray letters.
      {"Up in the other keypad mode", {27, '[', 'A'}, Done, Utf8, {0, 72}, 3},
      {"F1 as SS3", {27, 'O', 'P'}, Done, Utf8, {0, 59}, 3},
      {"F5 as VT220 sends it", {27, '[', '1', '5', '~'}, Done, Utf8, {0, 63}, 5},
      {"F12 as VT220 sends it", {27, '[', '2', '4', '~'}, Done, Utf8, {0, 134}, 5},
      {"Shift-F5", {27, '[', '1', '5', ';', '2', '~'}, Done, Utf8, {0, 88}, 7},
      {"Del as VT220 sends it", {27, '[', '3', '~'}, Done, Utf8, {0, 83}, 4},
      {"Ctrl-Left as xterm sends it", {27, '[', '1', ';', '5', 'D'}, Done, Utf8, {0, 115}, 6},
      {"Ctrl-Right as xterm sends it", {27, '[', '1', ';', '5', 'C'}, Done, Utf8, {0, 116}, 6},
      {"Alt-Up as xterm sends it", {27, '[', '1', ';', '3', 'A'}, Done, Utf8, {0, 152}, 6},
      {"a device attributes reply", {27, '[', '?', '1', ';', '2', 'c'}, Done, Utf8, {0, 255}, 7},
      {"Ctrl-Alt-Left that nobody knows", {27, '[', '1', ';', '9', 'D'}, Done, Utf8, {0, 255}, 6},
      {"an unknown sequence and the key after it", {27, '[', '2', '0', '0', '~', 'v'}, Done, Utf8,
       {0, 255, 'v'}, 7},
      {"an unknown SS3 sequence", {27, 'O', '5', 'x'}, Done, Utf8, {0, 255}, 4},
      {"a sequence still arriving", {27, '[', '1', ';'}, More, Utf8, {}, 0},
      {"a sequence cut off", {27, '[', '1', ';'}, Done, Utf8, {0, 255}, 4},
      {"a sequence broken by a control byte", {27, '[', '1', 13}, Done, Utf8, {0, 255, 13}, 4},
      {"ESC [ on its own", {27, '['}, Done, Utf8, {0, 255}, 2},

      // High bytes: UTF-8 characters in code page 437, else 8-bit meta.
      {"e acute typed", {0xC3, 0xA9}, More, Utf8, {130}, 2},
      {"u umlaut typed", {0xC3, 0xBC}, More, Utf8, {129}, 2},
      {"a light shade typed", {0xE2, 0x96, 0x91}, More, Utf8, {176}, 3},
      {"a no-break space typed", {0xC2, 0xA0}, More, Utf8, {255}, 2},
      {"the euro sign has no code page 437 code", {0xE2, 0x82, 0xAC}, More, Utf8, {0, 255}, 3},
      {"a character outside the BMP", {0xF0, 0x9F, 0x98, 0x80}, More, Utf8, {0, 255}, 4},
      {"a character still arriving", {0xC3}, More, Utf8, {}, 0},
      {"Alt-J as the meta byte 0xEA", {0xEA}, Done, Utf8, {0, 36}, 1},
      {"0xEA waits for the look-ahead in UTF-8", {0xEA}, More, Utf8, {}, 0},
      {"a lead byte and no continuation", {0xC3, 'v'}, More, Utf8, {0, 46, 'v'}, 2},
      {"an overlong form is meta", {0xE0, 0x80, 0x80}, Done, Utf8, {0, 255, 0, 255, 0, 255}, 3},
      {"meta of a character with no Alt code", {0xAD}, Done, Utf8, {0, 255}, 1},
      {"Alt-J as 0xEA where the locale is not UTF-8", {0xEA}, More, Bytes, {0, 36}, 1},
      {"0xC3 0xA9 is two meta bytes where the locale is not UTF-8", {0xC3, 0xA9}, More, Bytes,
       {0, 46, 0, 255}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out;
    const DecodedKeys got = DecodeKeys({c.input, c.moreMayCome, c.utf8, {}, c.escWaited}, out);
    EXPECT_EQ(out, c.want);
    // A wrong count would make a caller repeat or lose keys even where the bytes are right.
    EXPECT_EQ(got.Consumed, c.consumed);
    // No row holds KEY_RESIZE, so the flag must stay clear.
    EXPECT_FALSE(got.Resized);
  }
}

TEST(DecodeKeys, ResizeAndTheTerminalsOwnBindings) {
  {
    SCOPED_TRACE("a resize is no key");
    std::vector<uint8_t> out;
    const std::vector<int> input = {KEY_RESIZE, 'q'};
    const DecodedKeys got = DecodeKeys({input, false, true, {}}, out);
    EXPECT_TRUE(got.Resized);
    // The resize counts as consumed although it yields no byte, or it would be met again.
    EXPECT_EQ(got.Consumed, 2u);
    EXPECT_EQ(out, (std::vector<uint8_t>{'q'}));
  }
  {
    SCOPED_TRACE("a code the description added");
    // Codes above KEY_MAX are handed out by ncurses at run time, so only a binding can give them a
    // scan code. The first is bound to 115; the one after it isn't and must give 0, 255.
    const KeyBinding ctrlLeft[] = {{KEY_MAX + 40, 115}};
    std::vector<uint8_t> out;
    const std::vector<int> input = {KEY_MAX + 40, KEY_MAX + 41};
    DecodeKeys({input, false, true, ctrlLeft}, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 115, 0, 255}));
  }
}

TEST(ModifiedKeyNames, GiveThePcScanOfEachModifiedCursorKey) {
  struct Case {
    const char* name;
    int scan;  // -1: not among the names
  };
  // The digit in a name is one more than its modifier bits: kUP6 has 5, Shift and Ctrl, and gives
  // Ctrl's 141; kUP7 has 6, Alt and Ctrl, and gives Alt's 152. So Alt wins over Ctrl, and Shift
  // alone changes nothing, as kUP2 shows. kUP9 lies past the last combination, 8, and kF1 is no
  // cursor key.
  const Case cases[] = {
      {"kUP", 72},  {"kUP2", 72},   {"kUP3", 152},  {"kUP5", 141},  {"kUP6", 141}, {"kUP7", 152},
      {"kLFT5", 115}, {"kRIT5", 116}, {"kHOM5", 119}, {"kEND5", 117}, {"kPRV5", 132}, {"kNXT5", 118},
      {"kIC3", 162}, {"kDC8", 163},  {"kDN4", 160},  {"kUP9", -1},   {"kF1", -1},
  };
  const std::vector<ModifiedKeyName> names = ModifiedKeyNames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at the value the table uses for absence, so a name that isn't listed passes only
    // where that is wanted.
    int found = -1;
    for (const ModifiedKeyName& key : names) {
      if (key.Name == c.name) found = key.Scan;
    }
    EXPECT_EQ(found, c.scan);
  }
}

TEST(NeedsTerminalBindings, OnlyForCodesNcursesDoesNotName) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    bool needs;
  };
  // A byte such as 200 and KEY_RESIZE both lie below KEY_MAX; one code above it is enough, even
  // behind an ordinary key.
  const Case cases[] = {
      {"bytes", {'a', 27, 200}, false},
      {"named keys and a resize", {KEY_UP, KEY_F(5), KEY_RESIZE}, false},
      {"a code the description added", {'a', KEY_MAX + 40}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeedsTerminalBindings(c.codes), c.needs);
  }
}

}  // namespace
}  // namespace quor
