// Start-up detection and set-up: what the toolkit's state holds afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Environment.h"
#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

// The entry's order: console, a fresh toolkit, detection, set-up. The cursor
// is left hidden and elsewhere first, so that set-up must show and place it.
void StartUp(uint8_t rows, bool monochrome) {
  ResetPlatform();
  ConsoleSetupHeadless(rows, {});
  Console.Monochrome = monochrome;
  ResetToolkit(rows);
  CursorOff();
  SetCursorPos(30, 12);
  ToolkitSetup(DetectEnvironment());
}

TEST(Environment, AdapterAndScreenSize) {
  struct Case {
    const char* name;
    bool monochrome;
    uint8_t consoleRows;
    uint8_t attr;
    uint8_t rows;
  };
  const std::vector<Case> cases = {
      {"monochrome", true, 25, 0x07, 25},
      {"colour", false, 25, 0x0F, 25},
      {"colour on 24 rows", false, 24, 0x0F, 24},
      {"43 rows", false, 43, 0x0F, 43},
      {"50 rows", false, 50, 0x0F, 50},
      {"monochrome on 50 rows", true, 50, 0x07, 50},
      {"no row count reported", false, 0, 0x0F, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartUp(c.consoleRows, c.monochrome);
    EXPECT_EQ(Toolkit.Monochrome, c.monochrome);
    EXPECT_EQ(Toolkit.CurrentAttr, c.attr);
    EXPECT_EQ(Toolkit.FieldFillColour, 0x07);
    EXPECT_EQ(Toolkit.ScreenRows, c.rows);
    EXPECT_EQ(Toolkit.ScreenWindow.Top, 1);
    EXPECT_EQ(Toolkit.ScreenWindow.Left, 1);
    EXPECT_EQ(Toolkit.ScreenWindow.Bottom, c.rows);
    EXPECT_EQ(Toolkit.ScreenWindow.Right, 80);
    EXPECT_EQ(Toolkit.VideoMemory.size(), c.rows * 160u) << "the array holds the whole screen";
    // A clear of the whole screen reaches its last cell and stays inside.
    ClearScreen();
    EXPECT_EQ(CellChar(80, c.rows), ' ');
    EXPECT_EQ(CellAttr(80, c.rows), c.attr);
    ToolkitRelease();
  }
}

TEST(Environment, StateAfterSetUp) {
  StartUp(25, false);
  EXPECT_EQ(Toolkit.Cursor, CursorLook::Normal);
  EXPECT_EQ(Toolkit.CursorCol, 1);
  EXPECT_EQ(Toolkit.CursorRow, 1);
  for (uint8_t n = 0; n < 10; ++n) {
    SCOPED_TRACE("caret entry " + std::to_string(n));
    EXPECT_EQ(Toolkit.CaretPalette[n], n);
  }
  EXPECT_TRUE(Toolkit.ShellHotKeyEnabled);
  EXPECT_EQ(Toolkit.ShellHotKey, 336);
  ASSERT_NE(Toolkit.SharedScreenImage, nullptr);
  // The block is a whole image: save and restore through it.
  WriteAt(80, 25, 0x1E, "z");
  SaveScreen(*Toolkit.SharedScreenImage);
  EXPECT_EQ((*Toolkit.SharedScreenImage)[3998], 'z');
  ToolkitRelease();
  EXPECT_EQ(Toolkit.SharedScreenImage, nullptr);
}

TEST(Environment, SetUpDrawsNothing) {
  ResetPlatform();
  ConsoleSetupHeadless(25, {});
  ResetToolkit(25);
  const std::vector<uint8_t> before = Toolkit.VideoMemory;
  ToolkitSetup(DetectEnvironment());
  EXPECT_EQ(Toolkit.VideoMemory, before);
  ToolkitRelease();
}

TEST(Environment, FailedAllocationYieldsNull) {
  ResetPlatform();
  ConsoleSetupHeadless(25, {});
  ResetToolkit(25);
  const EnvironmentRecord found = DetectEnvironment();
  Platform.AllocationsLeft = 0;
  ToolkitSetup(found);
  EXPECT_EQ(Toolkit.SharedScreenImage, nullptr);
  // The rest of the set-up still happened.
  EXPECT_EQ(Toolkit.CurrentAttr, 0x0F);
  EXPECT_EQ(Toolkit.Cursor, CursorLook::Normal);
  ToolkitRelease();

  ResetPlatform();
  Platform.AllocationsLeft = 1;
  void* first = Allocate(16);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(Allocate(16), nullptr) << "the second request cannot be met";
  Release(first);
}

TEST(Environment, RunsTwiceWithoutLeavingABlock) {
  // The second run's reset gives back what the first did not release; the
  // leak checker of the sanitizer build catches a lost block.
  StartUp(25, false);
  StartUp(25, true);
  EXPECT_NE(Toolkit.SharedScreenImage, nullptr);
  EXPECT_EQ(Toolkit.CurrentAttr, 0x07);
  ResetToolkit(25);
  EXPECT_EQ(Toolkit.SharedScreenImage, nullptr);
}

}  // namespace
}  // namespace quor
