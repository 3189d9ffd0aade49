// GetKey on the headless console: the codes of LastKey, the shell hot key,
// and the end of the key script acting as Ctrl-Break.
#include "tui/Keyboard.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "support/ScreenText.h"
#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

using test::FillCells;
using test::Runs;
using test::Times;

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = getenv("COMSPEC")) SavedComspec = v;
    char pattern[] = "/tmp/quor-keys-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    ToolkitRelease();
    std::filesystem::remove_all(Dir);
    if (SavedComspec) {
      setenv("COMSPEC", SavedComspec->c_str(), 1);
    } else {
      unsetenv("COMSPEC");
    }
  }
  void StartRun(std::vector<uint8_t> keys) {
    ResetPlatform();
    ConsoleSetupHeadless(25, std::move(keys));
    ResetToolkit(25);
    ToolkitSetup(DetectEnvironment());
  }
  // COMSPEC names a script that leaves a marker file.
  void ShellLeavesMarker() {
    const std::filesystem::path path = Dir / "shell.sh";
    std::ofstream script(path);
    script << "#!/bin/sh\ntouch '" << (Dir / "ran").string() << "'\n";
    script.close();
    chmod(path.c_str(), 0755);
    setenv("COMSPEC", path.c_str(), 1);
  }
  bool ShellRan() const { return std::filesystem::exists(Dir / "ran"); }

  std::filesystem::path Dir;
  std::optional<std::string> SavedComspec;
};

TEST_F(KeyboardTest, LastKeyIsTheCharacterCodeOrThreeHundredPlusTheScanCode) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;  // the console's form
    uint16_t want;
  };
  const std::vector<Case> cases = {
      {"F1", {0, 59}, 359},
      {"Up", {0, 72}, 372},
      {"F12", {0, 134}, 434},
      {"Enter", {13}, 13},
      {"Esc", {27}, 27},
      {"v", {'v'}, 118},
      {"D", {'D'}, 68},
      {"Ctrl-C is an ordinary key", {3}, 3},
      {"a typed e acute", {130}, 130},
      {"the highest character", {255}, 255},
      {"the unknown key", {0, 255}, 555},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun(c.keys);
    GetKey();
    EXPECT_EQ(Toolkit.LastKey, c.want);
    EXPECT_FALSE(BreakTaken());
    ToolkitRelease();
  }
}

TEST_F(KeyboardTest, AltJRunsTheShellAndTheCallerGoesOn) {
  ShellLeavesMarker();
  StartRun({0, 36, 'q'});
  FillCells('.', 0x1F);
  CursorOff();
  const std::vector<uint8_t> before = Toolkit.VideoMemory;

  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 336);
  EXPECT_TRUE(ShellRan());
  EXPECT_EQ(Toolkit.VideoMemory, before);
  EXPECT_EQ(Toolkit.Cursor, CursorLook::Hidden);

  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 'q');
}

TEST_F(KeyboardTest, AltJWithTheHotKeyOffIsAKeyLikeAnyOther) {
  ShellLeavesMarker();
  StartRun({0, 36});
  Toolkit.ShellHotKeyEnabled = false;
  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 336);
  EXPECT_FALSE(ShellRan());
}

TEST_F(KeyboardTest, RunningOutOfKeysEndsAsCtrlBreak) {
  // "^C" stays where the cursor was; the cursor goes to column 1 below the
  // lowest row that shows anything. When that is the last row, the cells stay
  // and the terminal is owed a line feed after the last screen.
  struct Case {
    const char* name;
    uint8_t col, row;    // the cursor when the break comes
    int shownRow;        // a row with text on it (0: none), a blank one in blue for 1000 + row
    uint8_t cursorRow;
    bool lineFeed;
  };
  const Case cases[] = {
      {"mid-screen on a blank screen", 10, 5, 0, 6, false},
      {"on the bottom row: a line feed", 1, 25, 0, 25, true},
      {"text below the cursor: below the text", 1, 1, 17, 18, false},
      {"text above the cursor: below the mark", 30, 12, 6, 13, false},
      {"a blue bar on the last row: a line feed", 1, 1, 1025, 25, true},
      {"a blue blank row counts as shown", 1, 1, 1020, 21, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun({'a'});
    FillCells(' ', 0x07);
    Toolkit.CurrentAttr = 0x07;
    if (c.shownRow > 1000) {
      WriteAt(1, static_cast<uint8_t>(c.shownRow - 1000), 0x1F, std::string(80, ' '));
    } else if (c.shownRow > 0) {
      WriteAt(1, static_cast<uint8_t>(c.shownRow), 0x07, "shown");
    }
    SetCursorPos(c.col, c.row);
    GetKey();
    EXPECT_EQ(Toolkit.LastKey, 'a');
    EXPECT_FALSE(BreakTaken());

    GetKey();
    EXPECT_TRUE(BreakTaken());
    EXPECT_EQ(Runs(c.row, c.col, c.col + 1), "{7:^C}");
    EXPECT_EQ(Toolkit.CursorCol, 1);
    EXPECT_EQ(Toolkit.CursorRow, c.cursorRow);
    EXPECT_EQ(Console.LineFeedAtClose, c.lineFeed);
    if (!c.lineFeed) {
      EXPECT_EQ(Runs(c.cursorRow), "{7:" + Times(" ", 80) + "}") << "the cursor's row is free";
    }

    // Every later read returns at once and writes nothing.
    const std::vector<uint8_t> after = Toolkit.VideoMemory;
    GetKey();
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(Toolkit.VideoMemory, after);
    ToolkitRelease();
  }
}

TEST(SizeNotice, CentredOnTheTerminalAndCutToItsWidth) {
  struct Case {
    int cols, rows;
    int col, row;
    std::string text;
  };
  const Case cases[] = {
      {70, 20, 9, 10, "Quor needs at least 80x24; this terminal is now 70x20"},
      {79, 24, 14, 12, "Quor needs at least 80x24; this terminal is now 79x24"},
      {80, 23, 14, 12, "Quor needs at least 80x24; this terminal is now 80x23"},
      {120, 5, 34, 3, "Quor needs at least 80x24; this terminal is now 120x5"},
      {30, 1, 1, 1, "Quor needs at least 80x24; thi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    const SizeNoticeLine line = SizeNotice(c.cols, c.rows);
    EXPECT_EQ(line.Col, c.col);
    EXPECT_EQ(line.Row, c.row);
    EXPECT_EQ(line.Text, c.text);
  }
}

// Keys typed ahead are what the scan's key test sees; it takes none of them.
TEST_F(KeyboardTest, TheKeyTestTakesNoKey) {
  StartRun({});
  Console.Pending = {'a', 0, 59};
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 'a');
  EXPECT_TRUE(KeyPressed());
  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 359);
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(BreakTaken());
}

}  // namespace
}  // namespace quor
