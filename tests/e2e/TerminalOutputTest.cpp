// The terminal front end end to end: quor-DrawDemo (and quor itself) on a
// pseudo-terminal, the screen read back from libvterm's cells.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/PtyScreen.h"

namespace quor::test {
namespace {

// Taken by value, so the caller's list stays as it was. The program's path goes in front as
// argv[0], and the arguments keep their order behind it.
std::vector<std::string> Demo(std::vector<std::string> args) {
  args.insert(args.begin(), ToolPath("DrawDemo"));
  return args;
}

// Builds options for one terminal type. Each env entry is a NAME=value string, such as NO_COLOR=1;
// the fields not set here keep the defaults of PtyOptions.
PtyOptions WithTerm(const std::string& term, std::vector<std::string> env = {}) {
  PtyOptions options;
  options.Term = term;
  options.Env = std::move(env);
  return options;
}

// Runs the demo to its end (it leaves at once) and keeps the emulator.
PtyHandle RunDemoToEnd(const PtyOptions& options, std::vector<std::string> args = {}) {
  // Goes last, after the caller's own switches, so that the demo draws with them and then ends
  // without waiting for a key.
  args.push_back("--exit");
  auto p = PtyStart(Demo(args), options);
  // EXPECT and not ASSERT: a fatal assertion returns void and does not compile in a function that
  // returns a handle. A wrong exit code is recorded and the test goes on with the screen as it is.
  EXPECT_EQ(PtyWaitExit(*p), 0);
  return p;
}

// The demo drawn and waiting for a key.
PtyHandle StartWaitingDemo(const PtyOptions& options, std::vector<std::string> args = {}) {
  auto p = PtyStart(Demo(args), options);
  // Two waits: the prompt's text can arrive while the rest of the screen is still being sent. Once
  // the program waits for a key, the drawing is complete and a key can be sent.
  EXPECT_TRUE(PtyWaitForText(*p, "Select your choice"));
  EXPECT_TRUE(PtyWaitForKeyWait(*p));
  return p;
}

// The cursor shown or hidden at (col, row).
ScreenCheck CursorAt(bool visible, int col, int row) {
  // Captures by value, because the check is called repeatedly after this function has returned and
  // its parameters are gone.
  return [=](PtyProcess& q) {
    return PtyCursorVisible(q) == visible && PtyCursorCol(q) == col && PtyCursorRow(q) == row;
  };
}

// The expected look of one cell, its position counted from 1 with the column first. Colours are
// the terminal's numbers, not PC attribute numbers; -1 is the terminal's default colour, as in
// monochrome. The glyph is not part of it.
struct Look {
  const char* name;
  int col, row;
  int fg, bg;
  bool bold, blink, underline, reverse;
};

void ExpectLooks(PtyProcess& p, const std::vector<Look>& looks) {
  for (const auto& l : looks) {
    // The checks below are not fatal, so one run reports each wrong attribute of each cell, and
    // the name tells which cell it was.
    SCOPED_TRACE(l.name);
    VtCell c = PtyCell(p, l.col, l.row);
    EXPECT_EQ(c.Fg, l.fg);
    EXPECT_EQ(c.Bg, l.bg);
    EXPECT_EQ(c.Bold, l.bold);
    EXPECT_EQ(c.Blink, l.blink);
    EXPECT_EQ(c.Underline, l.underline);
    EXPECT_EQ(c.Reverse, l.reverse);
  }
}

TEST(TerminalOutput, GlyphsAtTheirCells) {
  auto p = RunDemoToEnd(WithTerm("xterm-256color"));
  struct Row {
    int col, row;
    char32_t glyph;
  };
  // The review menu's box and field at their places, and
  // bytes 0..255 in fours rows of 64 from row 20.
  const Row rows[] = {
      {21, 10, U'┌'}, {22, 10, U'─'}, {57, 10, U'─'}, {58, 10, U'┐'}, {21, 16, U'└'},
      {58, 16, U'┘'}, {21, 11, U'│'}, {58, 15, U'│'}, {23, 17, U'▓'}, {60, 11, U'▓'},
      {61, 17, U'▓'}, {23, 10, U'['}, {24, 10, U'S'}, {42, 10, U']'}, {6, 3, U'['},
      {7, 3, U'∙'},   {42, 3, U'∙'},  {43, 3, U']'},  {2, 20, U'☺'},  {3, 20, U'☻'},
      {4, 20, U'♥'},  {25, 20, U'↑'}, {26, 20, U'↓'}, {27, 20, U'→'}, {28, 20, U'←'},
      {64, 21, U'⌂'}, {64, 23, 0x00A0},
  };
  // Byte b of the table stands at column 1 + b % 64, row 20 + b / 64. Byte 24 is thus at column 25
  // of row 20 (the up arrow), and byte 127 at column 64 of row 21 (the house).
  for (const auto& r : rows) {
    SCOPED_TRACE("column " + std::to_string(r.col) + " row " + std::to_string(r.row));
    EXPECT_EQ(PtyCell(*p, r.col, r.row).Ch, r.glyph);
  }
  // Byte 0 is a blank, never a NUL sent to the terminal.
  EXPECT_TRUE(PtyCell(*p, 1, 20).Ch == 0 || PtyCell(*p, 1, 20).Ch == U' ');
  // The table is 64 columns wide and a row of the screen 80, so 16 blanks complete each expected
  // row. Comparing whole rows also shows stray output to the right of the table.
  const std::string pad(16, ' ');
  EXPECT_EQ(PtyRowText(*p, 20),
            " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?" + pad);
  EXPECT_EQ(PtyRowText(*p, 21), "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂" + pad);
  EXPECT_EQ(PtyRowText(*p, 22), "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" + pad);
  // Byte 255 is a no-break space, a character of its own, and must not turn into one of the
  // ordinary blanks that follow it.
  EXPECT_EQ(PtyRowText(*p, 23), "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0" + pad);
  EXPECT_NE(PtyRowText(*p, 10).find("[Select your choice]"), std::string::npos);
}

TEST(TerminalOutput, NoControlByteFromTheCells) {
  // Everything the program sent that is not an escape sequence of its own
  // is text: no byte of the cells (0..31, 127) reaches the terminal raw.
  auto p = RunDemoToEnd(WithTerm("xterm-256color"));
  const std::string& out = PtyOutput(*p);
  for (size_t i = 0; i < out.size(); ++i) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would
    // count as control bytes below 0x20.
    unsigned char c = static_cast<unsigned char>(out[i]);
    // Escape opens the program's own sequences; carriage return, line feed and backspace are ways
    // to move the cursor. These four therefore say nothing about a cell's byte.
    if (c == 0x1B || c == '\r' || c == '\n' || c == '\b') continue;
    EXPECT_FALSE(c < 0x20 || c == 0x7F) << "control byte " << int(c) << " at " << i;
  }
}

TEST(TerminalOutput, ColoursIn16ColourOrder) {
  // An attribute is blink in bit 7, background in bits 4 to 6, foreground in the low four. 19h is
  // foreground 9 on background 1: PC blue 1 is terminal 4, and the bright bit adds 8, so 12 on 4.
  // In the demo's palette PC foreground n is at column 63 + n, and background b on row 2 + b, so
  // 78,9 shows 7Fh.
  auto p = RunDemoToEnd(WithTerm("xterm-256color"));
  // curses numbers: 1 red, 4 blue, 3 brown, 6 cyan; bright = 8 + that.
  ExpectLooks(*p, {
                      {"04h red on black", 1, 1, 1, 0, false, false, false, false},
                      {"19h light blue on blue", 10, 1, 12, 4, false, false, false, false},
                      {"8Bh light cyan blinking", 20, 1, 14, 0, false, true, false, false},
                      {"box top-left 10h", 21, 10, 0, 4, false, false, false, false},
                      {"box top-right 19h", 58, 10, 12, 4, false, false, false, false},
                      {"title 1Bh", 24, 10, 14, 4, false, false, false, false},
                      {"shadow 08h", 23, 17, 8, 0, false, false, false, false},
                      {"field filler 07h", 7, 3, 7, 0, false, false, false, false},
                      {"PC 1 is blue", 64, 2, 4, 0, false, false, false, false},
                      {"PC 4 is red", 67, 2, 1, 0, false, false, false, false},
                      {"PC 3 is cyan", 66, 2, 6, 0, false, false, false, false},
                      {"PC 6 is brown", 69, 2, 3, 0, false, false, false, false},
                      {"PC 12 is light red", 75, 2, 9, 0, false, false, false, false},
                      {"PC 15 is white", 78, 2, 15, 0, false, false, false, false},
                      {"background 1 is blue", 63, 3, 0, 4, false, false, false, false},
                      {"background 4 is red", 63, 6, 0, 1, false, false, false, false},
                      {"background 7 light grey", 78, 9, 15, 7, false, false, false, false},
                      {"cleared in 0Fh", 1, 18, 15, 0, false, false, false, false},
                  });
}

TEST(TerminalOutput, BrightAsBoldOn8Colours) {
  // This terminal type has 8 colours, so the bright bit has no number of its own and becomes bold
  // over the base colour: 19h is 4 with bold instead of 12. Grey 07h and white 0Fh then share
  // number 7 and differ in bold alone.
  auto p = RunDemoToEnd(WithTerm("xterm"));
  ExpectLooks(*p, {
                      {"04h red", 1, 1, 1, 0, false, false, false, false},
                      {"19h blue, bold, on blue", 10, 1, 4, 4, true, false, false, false},
                      {"8Bh cyan, bold, blinking", 20, 1, 6, 0, true, true, false, false},
                      {"black on black", 63, 2, 0, 0, false, false, false, false},
                      {"white on black", 70, 2, 7, 0, false, false, false, false},
                      {"PC 12 red, bold", 75, 2, 1, 0, true, false, false, false},
                      {"shadow 08h black, bold", 23, 17, 0, 0, true, false, false, false},
                      {"cleared in 0Fh", 1, 18, 7, 0, true, false, false, false},
                  });
}

TEST(TerminalOutput, MonochromeWithoutColours) {
  struct Case {
    const char* name;
    PtyOptions options;
  };
  // Two ways into monochrome: a terminal type without colours, and a colour terminal whose user
  // has switched them off. Both must give the same looks.
  const Case cases[] = {
      {"vt100", WithTerm("vt100")},
      {"NO_COLOR", WithTerm("xterm-256color", {"NO_COLOR=1"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without colours the attribute has to show in other ways: foreground 1 or 9 as an underline,
    // the bright bit as bold, a coloured or grey background as reverse. Blanks are never
    // underlined, or empty parts of a box would fill with lines.
    auto p = RunDemoToEnd(c.options);
    // The monochrome adapter's attribute 07h clears the screen: not bold.
    ExpectLooks(*p, {
                        {"04h plain", 1, 1, -1, -1, false, false, false, false},
                        {"19h bright underlined, blue background reversed", 10, 1, -1, -1, true, false, true, true},
                        {"19h blank in the menu box: reversed, never underlined", 40, 12, -1, -1, true, false,
                         false, true},
                        {"09h text underlined", 40, 18, -1, -1, true, false, true, false},
                        {"09h blank not underlined", 48, 18, -1, -1, true, false, false, false},
                        {"8Bh bright blinking", 20, 1, -1, -1, true, true, false, false},
                        {"01h underlined", 64, 2, -1, -1, false, false, true, false},
                        {"0Fh bright", 78, 2, -1, -1, true, false, false, false},
                        {"70h reverse", 63, 9, -1, -1, false, false, false, true},
                        {"07h plain", 7, 3, -1, -1, false, false, false, false},
                        {"cleared in 07h", 1, 18, -1, -1, false, false, false, false},
                    });
    // The glyphs do not depend on colour: the box corner is the same in both cases.
    EXPECT_EQ(PtyCell(*p, 21, 10).Ch, U'┌');
  }
}

TEST(TerminalOutput, LineDrawingWithoutUtf8) {
  // In the C locale: the terminal's line-drawing set and ASCII stand-ins.
  auto p = RunDemoToEnd(WithTerm("xterm-256color", {"LC_ALL=C"}));
  EXPECT_EQ(PtyCell(*p, 21, 10).Ch, U'┌');
  EXPECT_EQ(PtyCell(*p, 22, 10).Ch, U'─');
  EXPECT_EQ(PtyCell(*p, 21, 11).Ch, U'│');
  // The line-drawing set has a single shade, so the dark shade of the menu's shadow comes out as
  // the medium one.
  EXPECT_EQ(PtyCell(*p, 23, 17).Ch, U'▒');
  // Byte 129 of the table: 129 - 128 = 1, so the second column of row 22.
  EXPECT_EQ(PtyCell(*p, 2, 22).Ch, U'u');             // ü
  // Byte 219: 219 - 192 = 27, so column 28 of row 23. Glyph and reverse are checked together,
  // since the blank alone would look like an empty cell.
  EXPECT_EQ(PtyCell(*p, 28, 23).Ch, U' ');            // █ as a reverse space
  EXPECT_TRUE(PtyCell(*p, 28, 23).Reverse);
  // The at sign and the letters A to Y, 26 characters of one byte each, so cutting by bytes is the
  // same as cutting by columns.
  EXPECT_EQ(PtyRowText(*p, 21).substr(0, 26), "@ABCDEFGHIJKLMNOPQRSTUVWXY");
  for (int row = 20; row <= 23; ++row) {
    for (int col = 1; col <= 64; ++col) {
      char32_t ch = PtyCell(*p, col, row).Ch;
      // 0 is a cell with nothing written in it; a value from 1 to 31 would be a control code
      // standing as a glyph.
      EXPECT_TRUE(ch == 0 || ch >= 0x20) << "column " << col << " row " << row;
    }
  }
}

TEST(TerminalOutput, CursorLeftVisibleWhereTheProgramPutIt) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int col, row;
  };
  const Case cases[] = {
      {"shown at 1,20", {"--at", "1", "20"}, 1, 20},
      {"hidden at 1,20", {"--hide", "--at", "1", "20"}, 1, 20},
      {"hidden at 40,24", {"--hide", "--at", "40", "24"}, 40, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = RunDemoToEnd(WithTerm("xterm-256color"), c.args);
    // Holds for the --hide cases too: leaving shows the cursor again, whatever the program had
    // set, but does not move it.
    EXPECT_TRUE(PtyCursorVisible(*p));
    EXPECT_EQ(PtyCursorCol(*p), c.col);
    EXPECT_EQ(PtyCursorRow(*p), c.row);
    // The last screen stays: no alternate screen to come back from.
    EXPECT_NE(PtyRowText(*p, 10).find("[Select your choice]"), std::string::npos);
    EXPECT_EQ(PtyCell(*p, 21, 10).Ch, U'┌');
    // Attributes, keypad mode and meta-sends-escape handed back.
    const std::string& out = PtyOutput(*p);
    // Searches from the last time the prompt was sent, so that the same sequences sent at start-up
    // cannot satisfy the checks below.
    const std::string tail = out.substr(out.rfind("Select your choice"));
    // In order: meta-sends-escape off, the ASCII character set with plain attributes, and the
    // cursor keys back to their normal codes.
    EXPECT_NE(tail.find("\x1b[?1036l"), std::string::npos);
    EXPECT_NE(tail.find("\x1b(B\x1b[m"), std::string::npos);
    EXPECT_NE(tail.find("\x1b[?1l"), std::string::npos);
  }
}

TEST(TerminalOutput, CursorWhileWaiting) {
  auto p = StartWaitingDemo(WithTerm("xterm-256color"), {"--hide", "--at", "5", "7"});
  EXPECT_FALSE(PtyCursorVisible(*p));
  EXPECT_EQ(PtyCursorCol(*p), 5);
  EXPECT_EQ(PtyCursorRow(*p), 7);
  PtySend(*p, "s");
  // The key is handled in the other process, so the new state is waited for; the checks after it
  // then name the part that is wrong if the wait runs out.
  EXPECT_TRUE(PtyWaitUntil(*p, CursorAt(true, 5, 7)));
  EXPECT_TRUE(PtyCursorVisible(*p));
  EXPECT_EQ(PtyCursorCol(*p), 5);
  EXPECT_EQ(PtyCursorRow(*p), 7);
  PtySend(*p, "h");
  EXPECT_TRUE(PtyWaitUntil(*p, CursorAt(false, 5, 7)));
  EXPECT_FALSE(PtyCursorVisible(*p));
  // Sent while the cursor is hidden, so that showing it again can only come from the way out.
  PtySend(*p, "q");
  EXPECT_EQ(PtyWaitExit(*p), 0);
  EXPECT_TRUE(PtyCursorVisible(*p));
  EXPECT_EQ(PtyCursorCol(*p), 5);
  EXPECT_EQ(PtyCursorRow(*p), 7);
}

TEST(TerminalOutput, OnlyChangesAreSent) {
  auto p = StartWaitingDemo(WithTerm("xterm-256color"));
  const size_t drawn = PtyOutput(*p).size();
  PtySend(*p, "u");
  ASSERT_TRUE(PtyWaitForRow(*p, 5, "Updated"));
  // Everything the update sent is in once the program waits again.
  EXPECT_TRUE(PtyWaitForKeyWait(*p));
  const size_t update = PtyOutput(*p).size() - drawn;
  // Seven cells and a cursor move, against some 3,000 bytes for the screen.
  EXPECT_LT(update, 80u) << "sent " << update << " bytes for one word";
  // Proves that the first figure covers a full screen; otherwise a small update would say nothing.
  EXPECT_GT(drawn, 2000u);
}

TEST(TerminalOutput, ScreenStaysAfterExit) {
  auto p = StartWaitingDemo(WithTerm("xterm-256color"));
  // Taken while the program still runs. The cells are in row order, 80 to a row, so cell (1, 2) is
  // at index 80, which is how i keeps step with the loops below.
  const std::vector<VtCell> before = PtyCells(*p);
  PtySend(*p, "q");
  ASSERT_EQ(PtyWaitExit(*p), 0);
  size_t i = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col, ++i) {
      VtCell after = PtyCell(*p, col, row);
      SCOPED_TRACE("column " + std::to_string(col) + " row " + std::to_string(row));
      EXPECT_EQ(after.Ch, before[i].Ch);
      EXPECT_EQ(after.Fg, before[i].Fg);
      EXPECT_EQ(after.Bg, before[i].Bg);
      EXPECT_EQ(after.Blink, before[i].Blink);
      // A shifted or cleared screen would differ in up to 2,000 cells, so the first wrong glyph
      // ends the test. Wrong colours alone do not end it.
      if (after.Ch != before[i].Ch) return;  // one cell tells the story
    }
  }
}

TEST(TerminalOutput, ResizeRepaintsClipped) {
  // With the cursor on the bottom row, shrinking pushes the top row out of
  // the emulator; only a repaint brings it back, row 25 now below the terminal.
  auto p = StartWaitingDemo(WithTerm("xterm-256color"), {"--at", "1", "25"});
  // Rows come first here, then columns, the other way round from the cell functions.
  PtyResize(*p, 24, 80);
  // The text and the wait for a key are checked together: row 1 has lost its text at this point,
  // so finding it there shows that the repaint has happened.
  ASSERT_TRUE(PtyWaitForKeyWait(*p, RowHolds(1, "Red 04"))) << PtyRows(*p, 1, 24);
  EXPECT_NE(PtyRowText(*p, 10).find("[Select your choice]"), std::string::npos);
  EXPECT_EQ(PtyCell(*p, 1, 1).Fg, 1);
  PtyResize(*p, 30, 100);
  // Row 1 is still there from before: the repaint is done when the program waits again.
  ASSERT_TRUE(PtyWaitForKeyWait(*p));
  EXPECT_NE(PtyRowText(*p, 1).find("Red 04"), std::string::npos);
  EXPECT_EQ(PtyCell(*p, 21, 10).Ch, U'┌');
  PtySend(*p, "q");
  EXPECT_EQ(PtyWaitExit(*p), 0);
}

TEST(TerminalOutput, RefusedBeforeDrawing) {
  struct Case {
    const char* name;
    int cols, rows;
    int code;
  };
  const Case cases[] = {
      {"79x24", 79, 24, 255},
      {"80x23", 80, 23, 255},
      {"80x24 is enough", 80, 24, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.Cols = c.cols;
    options.Rows = c.rows;
    auto p = PtyStart(Demo({"--exit"}), options);
    EXPECT_EQ(PtyWaitExit(*p), c.code);
    // The size that is accepted draws a screen, so the checks for a bare message fit the refusals
    // only.
    if (c.code == 0) continue;
    const std::string& out = PtyOutput(*p);
    // No escape byte means that the terminal was not switched into any mode before the size was
    // refused, so nothing has to be undone.
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "drew before refusing";
    // The first line feed is also the last byte, hence a single complete line.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    EXPECT_EQ(out.rfind("quor: ", 0), 0u) << out;
  }
}

TEST(TerminalOutput, ChildGetsTheTerminalAndTheScreenComesBack) {
  auto p = StartWaitingDemo(WithTerm("xterm-256color"), {"--hide", "--at", "5", "7"});
  // Marks where the output stood before the key, so that what is searched later belongs to the
  // child and the return from it.
  const size_t before = PtyOutput(*p).size();
  PtySend(*p, "x");
  ASSERT_TRUE(PtyWaitForKeyWait(*p, [before](PtyProcess& q) {
    return PtyOutput(q).find("In the child", before) != std::string::npos;
  }));
  // The child ran in the terminal's normal modes with meta-sends-escape off;
  // afterwards everything is sent again, since the child cleared it.
  const std::string during = PtyOutput(*p).substr(before);
  const size_t child = during.find("In the child");
  ASSERT_NE(child, std::string::npos);
  EXPECT_NE(during.substr(0, child).find("\x1b[?1036l"), std::string::npos);
  // Searched from the child's text on, and the switch-off before it: the order is what matters, as
  // the child must not run with the program's setting.
  EXPECT_NE(during.substr(child).find("\x1b[?1036h"), std::string::npos);
  EXPECT_EQ(PtyRowText(*p, 1).find("In the child"), std::string::npos) << PtyRows(*p, 1, 3);
  EXPECT_NE(PtyRowText(*p, 1).find("Red 04"), std::string::npos);
  EXPECT_NE(PtyRowText(*p, 10).find("[Select your choice]"), std::string::npos);
  // Light blue, from attribute 19h: the colours are sent again as well as the text.
  EXPECT_EQ(PtyCell(*p, 10, 1).Fg, 12);
  EXPECT_FALSE(PtyCursorVisible(*p));
  EXPECT_EQ(PtyCursorCol(*p), 5);
  EXPECT_EQ(PtyCursorRow(*p), 7);
  // Keys still arrive in the program's modes.
  PtySend(*p, "u");
  EXPECT_TRUE(PtyWaitForRow(*p, 5, "Updated"));
  PtySend(*p, "q");
  EXPECT_EQ(PtyWaitExit(*p), 0);
}

TEST(TerminalOutput, ControlKeysReachTheProgram) {
  // Flow control is off, so Ctrl-S and Ctrl-Q are keys (any key ends the
  // demo); Ctrl-C is the break, which ends it too.
  struct Case {
    const char* name;
    const char* bytes;
  };
  const Case cases[] = {{"Ctrl-S", "\x13"}, {"Ctrl-Q", "\x11"}, {"Ctrl-C", "\x03"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = StartWaitingDemo(WithTerm("xterm-256color"), {"--hide"});
    PtySend(*p, c.bytes);
    // The time limit catches a key that never arrives, as when the terminal driver takes Ctrl-S
    // for flow control. Ctrl-C must end the demo in the ordinary way too, with code 0.
    EXPECT_EQ(PtyWaitExit(*p, 5000), 0);
    EXPECT_TRUE(PtyCursorVisible(*p));
  }
}

TEST(TerminalOutput, ShellModesRestoredAtExit) {
  // The shell takes the argument after the script as $0, here the demo's path. stty runs in the
  // same terminal once the demo has succeeded, and tr joins its lines into one.
  auto p = PtyStart({"/bin/sh", "-c", "\"$0\" --exit && printf '\\nMODES ' && stty -a | tr '\\n' ' '",
                     ToolPath("DrawDemo")},
                    WithTerm("xterm-256color"));
  ASSERT_EQ(PtyWaitExit(*p), 0);
  const std::string& out = PtyOutput(*p);
  const size_t modes = out.rfind("MODES ");
  ASSERT_NE(modes, std::string::npos);
  // Together with the blanks around each name, the blank in front makes whole words of the modes:
  // a mode that is off is listed as -echo and does not match, nor does echoe.
  const std::string stty = " " + out.substr(modes);
  for (const char* mode : {" icanon", " echo", " ixon", " isig", " icrnl"}) {
    SCOPED_TRACE(mode);
    EXPECT_NE(stty.find(std::string(mode) + " "), std::string::npos) << stty;
  }
}

TEST(TerminalOutput, UnknownTerminalRefused) {
  // Both a name without a terminal description and an empty TERM must end in a one-line message
  // and code 255.
  for (const char* term : {"quor-no-such-terminal", ""}) {
    SCOPED_TRACE(std::string("TERM=") + term);
    auto p = PtyStart(Demo({"--exit"}), WithTerm(term));
    EXPECT_EQ(PtyWaitExit(*p), 255);
    const std::string& out = PtyOutput(*p);
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
  }
}

TEST(TerminalOutput, RefusedWithoutATerminal) {
  struct Case {
    const char* name;
    std::string command;
  };
  const Case cases[] = {
      {"DrawDemo, output to a pipe", ToolPath("DrawDemo") + " --exit 2>&1 </dev/null"},
      {"quor, output to a pipe", QuorBinary() + " 2>&1 </dev/null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // popen gives the command a pipe as output, 2>&1 sends its errors there too, and its input is
    // /dev/null, so none of the three is a terminal.
    FILE* pipe = popen(c.command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose returns a wait status, not an exit code. It has to be a normal exit before the code
    // can be taken from it.
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
  }
  // Input from elsewhere, output on the terminal.
  auto p = PtyStart({"/bin/sh", "-c", "exec \"$0\" --exit </dev/null", ToolPath("DrawDemo")});
  // Output to a terminal is not enough when input comes from elsewhere. The shell's exec puts the
  // demo in its own place, so the code is the demo's.
  EXPECT_EQ(PtyWaitExit(*p), 255);
  EXPECT_EQ(PtyOutput(*p).find('\x1b'), std::string::npos);
  EXPECT_NE(PtyRowText(*p, 1).find("quor: "), std::string::npos);
}

TEST(TerminalOutput, QuorShowsItsNoticeAndUsage) {
  auto p = PtyStart({QuorBinary()}, WithTerm("xterm-256color"));
  EXPECT_EQ(PtyWaitExit(*p), 255);
  EXPECT_NE(PtyRowText(*p, 1).find("Quor"), std::string::npos) << PtyRows(*p, 1, 8);
  EXPECT_NE(PtyRowText(*p, 5).find("You must run Quor with one commandline parameter"), std::string::npos)
      << PtyRows(*p, 1, 8);
  EXPECT_NE(PtyRowText(*p, 8).find("quor /srv/dos/RG"), std::string::npos) << PtyRows(*p, 1, 8);
  EXPECT_TRUE(PtyCursorVisible(*p));
  // The cause follows on standard error where the program left the cursor.
  EXPECT_NE(PtyRowText(*p, 20).find("quor: Give exactly one argument"), std::string::npos)
      << PtyRows(*p, 1, 21);
  EXPECT_EQ(PtyCursorCol(*p), 1);
  // The message was written on row 20, and its line feed takes the cursor to the start of row 21.
  EXPECT_EQ(PtyCursorRow(*p), 21);
}

}  // namespace
}  // namespace quor::test
