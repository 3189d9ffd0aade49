// The screen in terminals that are not 80x25: tall ones, ones resized while
// the review runs, ones that cannot show it at all; long message lines; the
// break. The real program in a pseudo-terminal, read back through libvterm.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/ReviewFixtures.h"

namespace quor::test {
namespace {

constexpr int WaitMs = 20000;

PtyOptions Sized(int rows, int cols = 80) {
  PtyOptions options;
  options.Rows = rows;
  options.Cols = cols;
  return options;
}

// The menu is up for the header with this subject and the screen is still.
bool WaitForOffer(PtyProcess& p, const std::string& subject) {
  return PtyWaitForText(p, subject, WaitMs) && PtyWaitForText(p, "Select your choice", WaitMs) &&
         PtyWaitQuiet(p, 100, 5000);
}

// Waits, feeding the emulator, until the row holds the text.
bool WaitForRow(PtyProcess& p, int row, const std::string& text) {
  for (int tries = 0; tries < 100; ++tries) {
    if (PtyRowText(p, row).find(text) != std::string::npos) return true;
    PtyWaitQuiet(p, 20, 100);
  }
  return PtyRowText(p, row).find(text) != std::string::npos;
}

// An erased cell and a written space look the same; the terminal may send either.
bool SameCell(const VtCell& a, const VtCell& b) {
  const auto glyph = [](char32_t ch) { return ch == 0 ? U' ' : ch; };
  return glyph(a.Ch) == glyph(b.Ch) && a.Fg == b.Fg && a.Bg == b.Bg && a.Bold == b.Bold && a.Blink == b.Blink &&
         a.Underline == b.Underline && a.Reverse == b.Reverse;
}

std::vector<VtCell> Screen(PtyProcess& p, int rows) {
  std::vector<VtCell> cells;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= 80; ++col) cells.push_back(PtyCell(p, col, row));
  }
  return cells;
}

// The rows (1-based) where the screen differs from `before`.
std::vector<int> ChangedRows(PtyProcess& p, const std::vector<VtCell>& before, int rows) {
  const std::vector<VtCell> now = Screen(p, rows);
  std::vector<int> changed;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 80; ++col) {
      const size_t i = static_cast<size_t>(row * 80 + col);
      if (!SameCell(before[i], now[i])) {
        changed.push_back(row + 1);
        break;
      }
    }
  }
  return changed;
}

std::string TextRows(PtyProcess& p, int from, int to) {
  std::string out;
  for (int row = from; row <= to; ++row) out += PtyRowText(p, row) + "\n";
  return out;
}

// An interpreter for Alt-J that shows it runs and ends at the next line typed.
struct Interpreter {
  TempDir Dir;
  std::string Path = Dir.Path + "/interpreter.sh";
  Interpreter() {
    std::ofstream(Path) << "#!/bin/sh\nprintf 'child-running'\nread line\nexit 0\n";
    chmod(Path.c_str(), 0755);
  }
};

TEST(ScreenE2E, TallTerminalKeepsEveryRow) {
  for (int rows : {43, 50}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    TempDir dir;
    HeaderSpec first = Header("Subject-One", 4);
    first.Lines.clear();
    for (int n = 1; n <= 80; ++n) first.Lines.push_back("Earlier text " + std::to_string(n));
    BoardSpec layout;
    layout.Bases = {Base("Tall", "TALL", {first, Header("Subject-Two", 4)})};
    const BoardPaths paths = WriteBoard(dir.Path, layout);
    Interpreter shell;
    PtyOptions options = Sized(rows);
    options.Env = {"COMSPEC=" + shell.Path};

    auto p = PtyStart({QuorBinary(), paths.BoardDir}, options);
    ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
    PtySend(*p, "S");
    ASSERT_TRUE(WaitForRow(*p, rows, "Return to menu")) << TextRows(*p, rows - 2, rows);
    ASSERT_TRUE(PtyWaitQuiet(*p, 100));
    EXPECT_NE(PtyRowText(*p, rows - 1).find("Earlier text " + std::to_string(rows - 7)), std::string::npos);

    // Alt-J over the pager: every row comes back, past the 25th too.
    const std::vector<VtCell> pager = Screen(*p, rows);
    PtySend(*p, "\x1bj");
    ASSERT_TRUE(PtyWaitForText(*p, "child-running"));
    PtySend(*p, "\r");
    ASSERT_TRUE(WaitForRow(*p, rows, "Return to menu"));
    ASSERT_TRUE(PtyWaitQuiet(*p, 100));
    EXPECT_EQ(ChangedRows(*p, pager, rows), std::vector<int>{}) << TextRows(*p, 20, rows);

    // Esc and C: the next header's menu, with nothing of the earlier text.
    PtySend(*p, "\x1b");
    ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
    PtySend(*p, "C");
    ASSERT_TRUE(WaitForOffer(*p, "Subject-Two"));
    for (int row = 7; row <= rows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(PtyRowText(*p, row).find("Earlier"), std::string::npos);
      EXPECT_EQ(PtyRowText(*p, row).find("Return to menu"), std::string::npos);
    }
    PtySend(*p, "Q");
    EXPECT_EQ(PtyWaitExit(*p), 0);
  }
}

// count letters running through the alphabet from `first`.
std::string Letters(int count, char first) {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + (first - 'a' + i) % 26));
  return text;
}

TEST(ScreenE2E, LongLinesWrapWholeOverTwoPages) {
  // 18 text rows a page: 14 short lines, then lines of 100 (two rows), 200
  // (two rows here, its last 40 characters on the next page) and 150.
  HeaderSpec header = Header("Subject-Long", 4);
  header.Lines.clear();
  for (int n = 1; n <= 14; ++n) header.Lines.push_back("Line " + std::to_string(n));
  header.Lines.push_back(Letters(100, 'a'));
  header.Lines.push_back("|04" + Letters(160, 'b') + "|02" + Letters(40, 'b' + 160 % 26));
  header.Lines.push_back(Letters(150, 'c'));
  header.Lines.push_back("Last line");
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("Long", "LONG", {header})};
  const BoardPaths paths = WriteBoard(dir.Path, layout);

  // Every line from column 1 of a fresh row, taking whole rows.
  std::vector<std::string> shown;
  for (int n = 1; n <= 14; ++n) shown.push_back("Line " + std::to_string(n));
  shown.insert(shown.end(), {Letters(100, 'a'), Letters(200, 'b'), Letters(150, 'c'), "Last line"});
  std::string stream;
  for (const std::string& line : shown) stream += line + std::string((80 - line.size() % 80) % 80, ' ');
  stream.resize(2 * 18 * 80, ' ');

  auto p = PtyStart({QuorBinary(), paths.BoardDir});
  ASSERT_TRUE(WaitForOffer(*p, "Subject-Long"));
  PtySend(*p, "S");
  ASSERT_TRUE(WaitForRow(*p, 25, "More"));
  ASSERT_TRUE(PtyWaitQuiet(*p, 100));
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    for (int row = 7; row <= 24; ++row) {
      const size_t from = static_cast<size_t>(page * 18 + row - 7) * 80;
      EXPECT_EQ(PtyRowText(*p, row), stream.substr(from, 80)) << "row " << row;
    }
    EXPECT_EQ(PtyRowText(*p, 25).substr(0, 34), "Esc-Return to menu  <CR>-Next page");
    if (page == 0) {
      EXPECT_EQ(PtyCell(*p, 80, 24).Fg, 1) << "red, from the code before the wrap";
      PtySend(*p, "\r");
      ASSERT_TRUE(WaitForRow(*p, 25, "[END of Message]"));
      ASSERT_TRUE(PtyWaitQuiet(*p, 100));
    } else {
      EXPECT_EQ(PtyCell(*p, 1, 7).Fg, 2) << "green, from the code at the page break";
      EXPECT_EQ(PtyCell(*p, 1, 8).Fg, 15) << "the next line starts in white";
    }
  }
  PtySend(*p, "\rQ");
  EXPECT_EQ(PtyWaitExit(*p), 0);
}

TEST(ScreenE2E, TerminalThatCannotShowTheScreenIsRefused) {
  TempDir terminfo;
  const std::string source = terminfo.Path + "/entries.src";
  std::ofstream(source) << "quor-nocup|no cursor addressing,\n\tcols#80, lines#24, bel=^G, cr=\\r, "
                           "clear=\\E[H\\E[2J,\n"
                        << "quor-noclear|no clearing,\n\tcols#80, lines#24, bel=^G, cr=\\r, "
                           "cup=\\E[%i%p1%d;%p2%dH,\n";
  ASSERT_EQ(std::system(("tic -o '" + terminfo.Path + "' '" + source + "'").c_str()), 0);

  // Nothing of the board is read: its RENEGADE.DAT is a pipe, which start-up
  // would refuse with code 5 (and a screen to say so).
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};
  const BoardPaths paths = WriteBoard(dir.Path, layout);
  ASSERT_EQ(unlink(paths.ConfigFile.c_str()), 0);
  ASSERT_EQ(mkfifo(paths.ConfigFile.c_str(), 0644), 0);
  struct Case {
    const char* term;
    const char* lacks;
  };
  const Case cases[] = {{"dumb", "cup and clear"}, {"quor-nocup", "cup"}, {"quor-noclear", "clear"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtyOptions options;
    options.Term = c.term;
    options.Env = {"TERMINFO=" + terminfo.Path};
    auto p = PtyStart({QuorBinary(), paths.BoardDir}, options);
    EXPECT_EQ(PtyWaitExit(*p), 255);
    const std::string& out = PtyOutput(*p);
    EXPECT_EQ(out, std::string("quor: terminal type ") + c.term + " cannot show the screen: it has no " +
                       c.lacks + "\r\n");
  }
}

TEST(ScreenE2E, TooSmallWhileRunningIgnoresKeysUntilLargeAgain) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};
  const BoardPaths paths = WriteBoard(dir.Path, layout);
  const std::vector<uint8_t> header = ReadFileBytes(paths.HeaderFiles[0]);
  const std::string notice = "Quor needs at least 80x24; this terminal is now 70x20";

  auto p = PtyStart({QuorBinary(), paths.BoardDir});
  ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
  const std::vector<VtCell> menu = Screen(*p, 25);

  PtyResize(*p, 20, 70);
  ASSERT_TRUE(WaitForRow(*p, 10, notice)) << TextRows(*p, 1, 20);
  ASSERT_TRUE(PtyWaitQuiet(*p, 100));
  EXPECT_EQ(PtyRowText(*p, 10), std::string(8, ' ') + notice + std::string(9, ' ')) << "centred";
  for (int row = 1; row <= 20; ++row) {
    if (row != 10) {
      EXPECT_EQ(PtyRowText(*p, row), std::string(70, ' ')) << "row " << row;
    }
  }
  // V would toggle the flag on a screen nobody can see: it is dropped.
  PtySend(*p, "V");
  ASSERT_TRUE(PtyWaitQuiet(*p, 300));
  EXPECT_NE(PtyRowText(*p, 10).find(notice), std::string::npos);

  PtyResize(*p, 25, 80);
  ASSERT_TRUE(WaitForRow(*p, 10, "Select your choice")) << TextRows(*p, 1, 25);
  ASSERT_TRUE(PtyWaitQuiet(*p, 100));
  EXPECT_EQ(ChangedRows(*p, menu, 25), std::vector<int>{}) << TextRows(*p, 1, 25);
  EXPECT_TRUE(PtyCell(*p, 15, 5).Blink) << "UNV still lit";

  // C writes the header back as it was: V never reached the menu.
  PtySend(*p, "C");
  EXPECT_EQ(PtyWaitExit(*p, WaitMs), 0);
  EXPECT_EQ(ReadFileBytes(paths.HeaderFiles[0]), header);

  // The break keys still end the run while the terminal is too small.
  auto q = PtyStart({QuorBinary(), paths.BoardDir});
  ASSERT_TRUE(WaitForOffer(*q, "Subject-One"));
  PtyResize(*q, 20, 70);
  ASSERT_TRUE(WaitForRow(*q, 10, notice));
  PtySend(*q, "\x03");
  EXPECT_EQ(PtyWaitExit(*q), 255);
  EXPECT_EQ(ReadFileBytes(paths.HeaderFiles[0]), header);
}

TEST(ScreenE2E, AfterABreakTheCursorIsBelowTheScreen) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};
  const BoardPaths paths = WriteBoard(dir.Path, layout);

  // In the menu: the box's shadow is the lowest thing shown, on row 17.
  auto p = PtyStart({QuorBinary(), paths.BoardDir});
  ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
  PtySend(*p, "\x03");
  EXPECT_EQ(PtyWaitExit(*p), 255);
  EXPECT_EQ(PtyRowText(*p, 1).substr(0, 2), "^C") << "where the cursor stood";
  EXPECT_EQ(PtyCursorCol(*p), 1);
  EXPECT_EQ(PtyCursorRow(*p), 18);
  EXPECT_EQ(PtyRowText(*p, 18), std::string(80, ' '));

  // In the pager the bar is on the last row: the terminal makes room below it.
  auto q = PtyStart({QuorBinary(), paths.BoardDir});
  ASSERT_TRUE(WaitForOffer(*q, "Subject-One"));
  PtySend(*q, "S");
  ASSERT_TRUE(WaitForRow(*q, 25, "Return to menu"));
  ASSERT_TRUE(PtyWaitQuiet(*q, 100));
  PtySend(*q, "\x03");
  EXPECT_EQ(PtyWaitExit(*q), 255);
  EXPECT_EQ(PtyRowText(*q, 24).substr(0, 18), "Esc-Return to menu") << TextRows(*q, 22, 25);
  EXPECT_EQ(PtyCursorCol(*q), 1);
  EXPECT_EQ(PtyCursorRow(*q), 25);
  EXPECT_EQ(PtyRowText(*q, 25), std::string(80, ' '));
}

// Made too small while the program was not waiting for a key (during a
// shell, during a lock wait): the notice comes without a key first, and the
// screen is never drawn cut into the small terminal.
TEST(ScreenE2E, TooSmallAwayFromTheKeyWaitShowsTheNoticeAtOnce) {
  const std::string notice = "Quor needs at least 80x24; this terminal is now 70x20";
  for (const bool duringShell : {true, false}) {
    SCOPED_TRACE(duringShell ? "during a shell" : "during a lock wait");
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};
    const BoardPaths paths = WriteBoard(dir.Path, layout);
    const std::vector<uint8_t> header = ReadFileBytes(paths.HeaderFiles[0]);
    Interpreter shell;
    PtyOptions options;
    options.Env = {"COMSPEC=" + shell.Path};
    Peer peer;
    if (!duringShell) {
      ASSERT_TRUE(peer.Start({"lock", paths.HeaderFiles[0], "0", "1500"}));
      ASSERT_EQ(peer.Line(), "locked");
    }
    auto p = PtyStart({QuorBinary(), paths.BoardDir}, options);
    if (duringShell) {
      ASSERT_TRUE(PtyWaitForText(*p, "Select your choice", WaitMs));
      PtySend(*p, "\x1bj");
      ASSERT_TRUE(PtyWaitForText(*p, "child-running", WaitMs));
      PtyResize(*p, 20, 70);
      PtySend(*p, "\r");
    } else {
      ASSERT_TRUE(PtyWaitForText(*p, "is locked by another program: waiting", WaitMs));
      PtyResize(*p, 20, 70);
    }
    ASSERT_TRUE(WaitForRow(*p, 10, notice)) << TextRows(*p, 1, 20);
    for (int row = 1; row <= 20; ++row) {
      if (row != 10) {
        EXPECT_EQ(PtyRowText(*p, row), std::string(70, ' ')) << "row " << row;
      }
    }
    PtyResize(*p, 25, 80);
    ASSERT_TRUE(WaitForRow(*p, 10, "Select your choice")) << TextRows(*p, 1, 25);
    PtySend(*p, "C");
    EXPECT_EQ(PtyWaitExit(*p, WaitMs), 0);
    EXPECT_EQ(ReadFileBytes(paths.HeaderFiles[0]), header);
    if (!duringShell) {
      EXPECT_EQ(peer.Wait(), 0);
    }
  }
}

// The pager lays each page out for the rows the terminal shows now: made
// shorter or taller under a page, it shows that page again from its first
// line, with the bar on the last row, so that no line goes unseen.
TEST(ScreenE2E, PagerFollowsTheTerminalsHeight) {
  TempDir dir;
  HeaderSpec message = Header("Subject-One", 4);
  message.Lines.clear();
  for (int n = 1; n <= 80; ++n) message.Lines.push_back("Text line " + std::to_string(n) + ".");
  BoardSpec layout;
  layout.Bases = {Base("Tall", "TALL", {message})};
  const BoardPaths paths = WriteBoard(dir.Path, layout);

  auto p = PtyStart({QuorBinary(), paths.BoardDir}, Sized(43));
  ASSERT_TRUE(PtyWaitForText(*p, "Select your choice", WaitMs));
  PtySend(*p, "S");
  ASSERT_TRUE(WaitForRow(*p, 42, "Text line 36.")) << TextRows(*p, 40, 43);
  ASSERT_TRUE(WaitForRow(*p, 43, "Return to menu"));

  // Shorter: rows 7 to 23 take lines 1 to 17; the bar moves to row 24.
  PtyResize(*p, 24, 80);
  ASSERT_TRUE(WaitForRow(*p, 24, "Return to menu")) << TextRows(*p, 1, 24);
  ASSERT_TRUE(WaitForRow(*p, 23, "Text line 17.")) << TextRows(*p, 1, 24);
  EXPECT_NE(PtyRowText(*p, 7).find("Text line 1."), std::string::npos) << TextRows(*p, 1, 24);
  EXPECT_NE(PtyRowText(*p, 24).find("More"), std::string::npos);
  PtySend(*p, "\r");
  ASSERT_TRUE(WaitForRow(*p, 7, "Text line 18.")) << TextRows(*p, 1, 24);
  ASSERT_TRUE(WaitForRow(*p, 23, "Text line 34."));

  // Taller again, under the second page: that page again, on 36 rows.
  PtyResize(*p, 43, 80);
  ASSERT_TRUE(WaitForRow(*p, 42, "Text line 53.")) << TextRows(*p, 1, 43);
  EXPECT_NE(PtyRowText(*p, 7).find("Text line 18."), std::string::npos) << TextRows(*p, 1, 43);
  EXPECT_NE(PtyRowText(*p, 43).find("Return to menu"), std::string::npos);
  for (int row = 24; row <= 41; ++row) {
    EXPECT_EQ(PtyRowText(*p, row).find("Return to menu"), std::string::npos) << "row " << row;
  }
  PtySend(*p, "\r");
  ASSERT_TRUE(WaitForRow(*p, 7, "Text line 54."));
  ASSERT_TRUE(WaitForRow(*p, 43, "END of Message")) << TextRows(*p, 30, 43);
  EXPECT_NE(PtyRowText(*p, 33).find("Text line 80."), std::string::npos) << TextRows(*p, 30, 43);
  PtySend(*p, "\x1b");
  ASSERT_TRUE(WaitForRow(*p, 10, "Select your choice"));
  PtySend(*p, "Q");
  EXPECT_EQ(PtyWaitExit(*p, WaitMs), 0);
}

}  // namespace
}  // namespace quor::test
