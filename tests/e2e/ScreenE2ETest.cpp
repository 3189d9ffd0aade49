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
#include "support/ReviewFixturesLinux.h"

namespace quor::test {
namespace {

constexpr int WaitMs = 20000;

PtyOptions Sized(int rows, int cols = 80) {
  PtyOptions options;
  options.Rows = rows;
  options.Cols = cols;
  return options;
}

// An erased cell and a written space look the same; the terminal may send either.
VtCell Shown(VtCell cell) {
  if (cell.Ch == 0) cell.Ch = U' ';
  return cell;
}

// The rows (1-based) where the screen of 80 columns differs from `before`.
std::vector<int> ChangedRows(PtyProcess& p, const std::vector<VtCell>& before, int rows) {
  const std::vector<VtCell> now = PtyCells(p);
  std::vector<int> changed;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 80; ++col) {
      const size_t i = static_cast<size_t>(row * 80 + col);
      if (i >= before.size() || i >= now.size() || Shown(before[i]) != Shown(now[i])) {
        changed.push_back(row + 1);
        break;
      }
    }
  }
  return changed;
}

// The program is back in its key wait with the screen as it was.
ScreenCheck Unchanged(const std::vector<VtCell>& before, int rows) {
  return [&before, rows](PtyProcess& q) { return ChangedRows(q, before, rows).empty(); };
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
    HeaderSpec first = Header("Subject-One", 4);
    first.Lines.clear();
    for (int n = 1; n <= 80; ++n) first.Lines.push_back("Earlier text " + std::to_string(n));
    BoardSpec layout;
    layout.Bases = {Base("Tall", "TALL", {first, Header("Subject-Two", 4)})};
    Interpreter shell;
    PtyOptions options = Sized(rows);
    options.Env = {"COMSPEC=" + shell.Path};
    ReviewRun run;
    ASSERT_TRUE(StartReview(run, layout, "Subject-One", options));
    PtySend(*run.Quor, "S");
    const std::string earlier = "Earlier text " + std::to_string(rows - 7);
    const ScreenCheck bar = RowHolds(rows, "Return to menu"), text = RowHolds(rows - 1, earlier);
    ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor, [&](PtyProcess& q) { return bar(q) && text(q); }));
    EXPECT_NE(PtyRowText(*run.Quor, rows - 1).find(earlier), std::string::npos);

    // Alt-J over the pager: every row comes back, past the 25th too.
    const std::vector<VtCell> pager = PtyCells(*run.Quor);
    PtySend(*run.Quor, "\x1bj");
    ASSERT_TRUE(PtyWaitForText(*run.Quor, "child-running"));
    PtySend(*run.Quor, "\r");
    ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor, Unchanged(pager, rows)));
    EXPECT_EQ(ChangedRows(*run.Quor, pager, rows), std::vector<int>{}) << PtyRows(*run.Quor, 20, rows);

    // Esc and C: the next header's menu, with nothing of the earlier text.
    PtySend(*run.Quor, "\x1b");
    ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-One"));
    PtySend(*run.Quor, "C");
    ASSERT_TRUE(WaitForOffer(*run.Quor, "Subject-Two"));
    for (int row = 7; row <= rows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(PtyRowText(*run.Quor, row).find("Earlier"), std::string::npos);
      EXPECT_EQ(PtyRowText(*run.Quor, row).find("Return to menu"), std::string::npos);
    }
    PtySend(*run.Quor, "Q");
    EXPECT_EQ(PtyWaitExit(*run.Quor), 0);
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
  BoardSpec layout;
  layout.Bases = {Base("Long", "LONG", {header})};

  // Every line from column 1 of a fresh row, taking whole rows.
  std::vector<std::string> shown;
  for (int n = 1; n <= 14; ++n) shown.push_back("Line " + std::to_string(n));
  shown.insert(shown.end(), {Letters(100, 'a'), Letters(200, 'b'), Letters(150, 'c'), "Last line"});
  std::string stream;
  for (const std::string& line : shown) stream += line + std::string((80 - line.size() % 80) % 80, ' ');
  stream.resize(2 * 18 * 80, ' ');

  // Rows 7 to 24 of a page.
  auto pageRows = [&stream](int page) {
    std::vector<std::string> rows;
    for (int row = 7; row <= 24; ++row) {
      rows.push_back(stream.substr(static_cast<size_t>(page * 18 + row - 7) * 80, 80));
    }
    return rows;
  };

  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Subject-Long"));
  PtySend(*run.Quor, "S");
  ASSERT_TRUE(PtyWaitForRow(*run.Quor, 25, "More"));
  ASSERT_TRUE(PtyWaitForRows(*run.Quor, 7, pageRows(0)));
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    for (int row = 7; row <= 24; ++row) {
      const size_t from = static_cast<size_t>(page * 18 + row - 7) * 80;
      EXPECT_EQ(PtyRowText(*run.Quor, row), stream.substr(from, 80)) << "row " << row;
    }
    EXPECT_EQ(PtyRowText(*run.Quor, 25).substr(0, 34), "Esc-Return to menu  <CR>-Next page");
    if (page == 0) {
      EXPECT_EQ(PtyCell(*run.Quor, 80, 24).Fg, 1) << "red, from the code before the wrap";
      PtySend(*run.Quor, "\r");
      ASSERT_TRUE(PtyWaitForRow(*run.Quor, 25, "[END of Message]"));
      ASSERT_TRUE(PtyWaitForRows(*run.Quor, 7, pageRows(1)));
    } else {
      EXPECT_EQ(PtyCell(*run.Quor, 1, 7).Fg, 2) << "green, from the code at the page break";
      EXPECT_EQ(PtyCell(*run.Quor, 1, 8).Fg, 15) << "the next line starts in white";
    }
  }
  PtySend(*run.Quor, "\rQ");
  EXPECT_EQ(PtyWaitExit(*run.Quor), 0);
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
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};
  const std::string notice = "Quor needs at least 80x24; this terminal is now 70x20";
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Subject-One"));
  const std::vector<uint8_t>& header = run.Before;
  const std::vector<VtCell> menu = PtyCells(*run.Quor);

  PtyResize(*run.Quor, 20, 70);
  ASSERT_TRUE(PtyWaitForRow(*run.Quor, 10, notice)) << PtyRows(*run.Quor, 1, 20);
  std::vector<std::string> small(20, std::string(70, ' '));
  small[9] = std::string(8, ' ') + notice + std::string(9, ' ');
  ASSERT_TRUE(PtyWaitForRows(*run.Quor, 1, small));
  EXPECT_EQ(PtyRowText(*run.Quor, 10), std::string(8, ' ') + notice + std::string(9, ' ')) << "centred";
  for (int row = 1; row <= 20; ++row) {
    if (row != 10) {
      EXPECT_EQ(PtyRowText(*run.Quor, row), std::string(70, ' ')) << "row " << row;
    }
  }
  // V would toggle the flag on a screen nobody can see: it is dropped.
  ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor));
  PtySend(*run.Quor, "V");
  ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor));
  EXPECT_NE(PtyRowText(*run.Quor, 10).find(notice), std::string::npos);

  PtyResize(*run.Quor, 25, 80);
  ASSERT_TRUE(PtyWaitForRow(*run.Quor, 10, "Select your choice")) << PtyRows(*run.Quor, 1, 25);
  ASSERT_TRUE(PtyWaitForKeyWait(*run.Quor, Unchanged(menu, 25)));
  EXPECT_EQ(ChangedRows(*run.Quor, menu, 25), std::vector<int>{}) << PtyRows(*run.Quor, 1, 25);
  EXPECT_TRUE(PtyCell(*run.Quor, 15, 5).Blink) << "UNV still lit";

  // C writes the header back as it was: V never reached the menu.
  PtySend(*run.Quor, "C");
  EXPECT_EQ(PtyWaitExit(*run.Quor, WaitMs), 0);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), header);

  // The break keys still end the run while the terminal is too small.
  auto q = StartQuor(run.Paths);
  ASSERT_TRUE(WaitForOffer(*q, "Subject-One"));
  PtyResize(*q, 20, 70);
  ASSERT_TRUE(PtyWaitForRow(*q, 10, notice));
  PtySend(*q, "\x03");
  EXPECT_EQ(PtyWaitExit(*q), 255);
  EXPECT_EQ(ReadFileBytes(run.Paths.HeaderFiles[0]), header);
}

TEST(ScreenE2E, AfterABreakTheCursorIsBelowTheScreen) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("Subject-One", 4)})};

  // In the menu: the box's shadow is the lowest thing shown, on row 17.
  ReviewRun run;
  ASSERT_TRUE(StartReview(run, layout, "Subject-One"));
  PtySend(*run.Quor, "\x03");
  EXPECT_EQ(PtyWaitExit(*run.Quor), 255);
  EXPECT_EQ(PtyRowText(*run.Quor, 1).substr(0, 2), "^C") << "where the cursor stood";
  EXPECT_EQ(PtyCursorCol(*run.Quor), 1);
  EXPECT_EQ(PtyCursorRow(*run.Quor), 18);
  EXPECT_EQ(PtyRowText(*run.Quor, 18), std::string(80, ' '));

  // In the pager the bar is on the last row: the terminal makes room below it.
  auto q = StartQuor(run.Paths);
  ASSERT_TRUE(WaitForOffer(*q, "Subject-One"));
  PtySend(*q, "S");
  ASSERT_TRUE(PtyWaitForKeyWait(*q, RowHolds(25, "Return to menu")));
  PtySend(*q, "\x03");
  EXPECT_EQ(PtyWaitExit(*q), 255);
  EXPECT_EQ(PtyRowText(*q, 24).substr(0, 18), "Esc-Return to menu") << PtyRows(*q, 22, 25);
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
    ASSERT_TRUE(PtyWaitForRow(*p, 10, notice));
    for (int row = 1; row <= 20; ++row) {
      if (row != 10) {
        EXPECT_EQ(PtyRowText(*p, row), std::string(70, ' ')) << "row " << row;
      }
    }
    PtyResize(*p, 25, 80);
    ASSERT_TRUE(PtyWaitForRow(*p, 10, "Select your choice"));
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
  // The page as a key wait shows it: its first and last lines, and the bar.
  const auto page = [](int first, int last, int barRow, const char* indicator) {
    return [=](PtyProcess& q) {
      return PtyRowText(q, 7).find("Text line " + std::to_string(first) + ".") != std::string::npos &&
             PtyRowText(q, barRow - 1).find("Text line " + std::to_string(last) + ".") != std::string::npos &&
             PtyRowText(q, barRow).find("Return to menu") != std::string::npos &&
             PtyRowText(q, barRow).find(indicator) != std::string::npos;
    };
  };

  auto p = PtyStart({QuorBinary(), paths.BoardDir}, Sized(43));
  ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
  PtySend(*p, "S");
  ASSERT_TRUE(PtyWaitForKeyWait(*p, page(1, 36, 43, "More")));

  // Shorter: rows 7 to 23 take lines 1 to 17; the bar moves to row 24.
  PtyResize(*p, 24, 80);
  ASSERT_TRUE(PtyWaitForKeyWait(*p, page(1, 17, 24, "More")));
  PtySend(*p, "\r");
  ASSERT_TRUE(PtyWaitForKeyWait(*p, page(18, 34, 24, "More")));

  // Taller again, under the second page: that page again, on 36 rows, with
  // no bar left over on the rows between.
  PtyResize(*p, 43, 80);
  ASSERT_TRUE(PtyWaitForKeyWait(*p, page(18, 53, 43, "More")));
  for (int row = 24; row <= 41; ++row) {
    EXPECT_EQ(PtyRowText(*p, row).find("Return to menu"), std::string::npos) << "row " << row;
  }
  PtySend(*p, "\r");
  ASSERT_TRUE(PtyWaitForKeyWait(*p, [](PtyProcess& q) {
    return PtyRowText(q, 7).find("Text line 54.") != std::string::npos &&
           PtyRowText(q, 33).find("Text line 80.") != std::string::npos &&
           PtyRowText(q, 43).find("END of Message") != std::string::npos;
  }));
  PtySend(*p, "\x1b");
  ASSERT_TRUE(WaitForOffer(*p, "Subject-One"));
  PtySend(*p, "Q");
  EXPECT_EQ(PtyWaitExit(*p, WaitMs), 0);
}

}  // namespace
}  // namespace quor::test
