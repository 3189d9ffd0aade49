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

#include "platform/Console.h"
#include "platform/Environment.h"
#include "support/ScreenText.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

using test::FillCells;
using test::Runs;
using test::Times;

// Every test gets a directory of its own in Dir, and the COMSPEC found at the start is put back at
// the end, because ShellLeavesMarker changes it for the whole process.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = getenv("COMSPEC")) SavedComspec = v;
    char pattern[] = "/tmp/quor-keys-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so pattern has to be a writable array and Dir
    // is set only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    // The table tests release at the end of each pass, so here the release comes a second time and
    // has to be harmless.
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
    DetectEnvironment();
    ToolkitSetup();
  }
  // COMSPEC names a script that leaves a marker file.
  void ShellLeavesMarker() {
    const std::filesystem::path path = Dir / "shell.sh";
    std::ofstream script(path);
    script << "#!/bin/sh\ntouch '" << (Dir / "ran").string() << "'\n";
    // Closed before anything runs it: the text must be flushed, and Linux refuses to execute a
    // file still open for writing.
    script.close();
    chmod(path.c_str(), 0755);
    setenv("COMSPEC", path.c_str(), 1);
  }
  bool ShellRan() const { return std::filesystem::exists(Dir / "ran"); }

  std::filesystem::path Dir;
  // Empty when COMSPEC was unset, which TearDown must tell apart from a variable set to an empty
  // string.
  std::optional<std::string> SavedComspec;
};

TEST_F(KeyboardTest, LastKeyIsTheCharacterCodeOrThreeHundredPlusTheScanCode) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;  // the console's form
    uint16_t want;
  };
  // A leading 0 marks the next byte as a scan code, so {0, 59} is one key and gives 300 + 59 =
  // 359. Character codes end at 255, so the two ranges can't meet.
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
  // Alt-J is scan code 36, hence 336 below. The 'q' behind it shows that the shell-out takes no
  // key of the caller's.
  StartRun({0, 36, 'q'});
  FillCells('.', 0x1F);
  CursorOff();
  const std::vector<uint8_t> before = Toolkit.VideoMemory;

  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 336);
  EXPECT_TRUE(ShellRan());
  EXPECT_EQ(Toolkit.VideoMemory, before);
  EXPECT_EQ(Toolkit.CursorState, 2);

  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 'q');
}

TEST_F(KeyboardTest, AltJWithTheHotKeyOffIsAKeyLikeAnyOther) {
  // The script is in place although it must not run; without it, a missing marker would prove
  // nothing about the hot key.
  ShellLeavesMarker();
  StartRun({0, 36});
  Toolkit.ShellHotKeyEnabled = false;
  GetKey();
  EXPECT_EQ(Toolkit.LastKey, 336);
  EXPECT_FALSE(ShellRan());
}

TEST_F(KeyboardTest, RunningOutOfKeysEndsAsCtrlBreak) {
  struct Case {
    const char* name;
    uint8_t col, row;
    int caretRow;  // where "^C" shows after the scroll, if any
    uint8_t cursorRow;
  };
  // From row 5 the "^C" stays on row 5 and the cursor goes to row 6. From row 25 the line end
  // scrolls the screen, so the "^C" ends up on row 24 and the cursor stays on 25.
  const Case cases[] = {
      {"mid-screen", 10, 5, 5, 6},
      {"on the bottom row the screen scrolls", 1, 25, 24, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun({'a'});
    FillCells(' ', 0x07);
    Toolkit.CurrentAttr = 0x07;
    SetCursorPos(c.col, c.row);
    GetKey();
    EXPECT_EQ(Toolkit.LastKey, 'a');
    EXPECT_FALSE(BreakTaken());

    GetKey();
    EXPECT_TRUE(BreakTaken());
    // For column 10 that is 9 blanks, the two characters, then 80 - 10 - 1 = 69 blanks: 80 cells
    // in all.
    EXPECT_EQ(Runs(c.caretRow), "{7:" + Times(" ", c.col - 1) + "^C" + Times(" ", 80 - c.col - 1) + "}");
    EXPECT_EQ(Toolkit.CursorCol, 1);
    EXPECT_EQ(Toolkit.CursorRow, c.cursorRow);

    // Every later read returns at once and writes nothing.
    const std::vector<uint8_t> after = Toolkit.VideoMemory;
    GetKey();
    // True with no key left, so a loop that waits for a key goes on to GetKey instead of waiting
    // for ever.
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(Toolkit.VideoMemory, after);
    ToolkitRelease();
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
  // The bytes 0 and 59 went as one key. Testing an empty queue takes no break; only a read does.
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(BreakTaken());
}

}  // namespace
}  // namespace quor
