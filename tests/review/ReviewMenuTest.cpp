// The review menu: its key table, the box it draws, and the screen it gives
// back when it closes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostdata/MessageStore.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/NoteRow.h"
#include "review/ReviewMenu.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "support/ScreenText.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "view/HeaderPanel.h"

namespace quor {
namespace {

using test::RowText;
using test::Runs;
using test::Times;

constexpr uint8_t PaintAttr = 0x4E;  // what no drawing of the menu uses

// A headless run's state, as start-up leaves it, over a board whose message
// directory holds BASE.HDR (three headers and a partial record) and BASE.dat.
// The second is offered.
struct MenuScene {
  test::TempDir Dir;
  MessageHeader Header;
  MessageBaseRecord Base;
  OfferPlace Place;

  MenuScene(std::vector<uint8_t> keys, uint8_t flags = StatusUnv) {
    ResetPlatform();
    ResetFiles();
    ResetReview();
    ConsoleSetupHeadless(25, std::move(keys));
    ResetToolkit(25);
    ToolkitSetup(DetectEnvironment());
    Review.UiPalette = {9, 0, 16, 11, 15, 1, 15, 7, 11, 7, 249};
    Review.HostConfig = {test::MakeHostConfig(BoardGeneration::Classic, "", Dir.Path + "/"),
                         BoardGeneration::Classic, {}};
    Review.TextBuffer = static_cast<uint8_t*>(Allocate(TextBufferSize));

    const std::string run = test::MakeTextRun({"First line", "Second line"});
    test::HeaderSpec fields;
    fields.FromName = "FIRST LAST";
    fields.ToName = "RENEGADE SYSOP";
    fields.Subject = "Hello";
    fields.TextPosition = 1;
    fields.TextSize = static_cast<uint16_t>(run.size());
    fields.StatusFlags = flags;
    Header.Bytes = test::MakeHeader(fields);
    Base = {test::MakeBaseRecord(BoardGeneration::Classic, "General", "BASE")};

    std::string headers;
    for (int i = 0; i < 3; ++i) headers.append(reinterpret_cast<const char*>(Header.Bytes.data()), HeaderSize);
    headers.append(100, 'p');
    EXPECT_TRUE(test::WriteFileBytes(Dir.Path + "/BASE.HDR", headers));
    EXPECT_TRUE(test::WriteFileBytes(Dir.Path + "/BASE.dat", run));
    const BaseFiles files{Dir.Path + "/BASE.HDR", Dir.Path + "/BASE.dat"};
    Place = {.Index = 1,
             .HeaderCount = 3,
             .Files = files,
             .Identity = IdentityOf(Header, files.TextPath),
             .OfferedFlags = flags,
             .Wait = WaitForOtherProgram};
  }
  ~MenuScene() {
    Release(Review.TextBuffer);
    Review.TextBuffer = nullptr;
    ToolkitRelease();
  }

  // The screen as the scan leaves it when it offers the header.
  void ShowPanel() {
    test::FillCells('#', PaintAttr);
    ShowHeaderFrame(Review.UiPalette);
    ShowHeaderFields(Review.UiPalette, Header, Base, 2, 3);
  }
};

TEST(ReviewMenu, KeyTable) {
  // Running out of keys ends the run as a break would: `returned` tells
  // whether the menu left by itself before that.
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    uint8_t flagsBefore;
    uint8_t flagsAfter;
    bool stop;
    bool returned;
  };
  const Case cases[] = {
      {"V clears UNV", {'V', 'C'}, 0x04, 0x00, false, true},
      {"v clears UNV", {'v', 'c'}, 0x04, 0x00, false, true},
      {"V twice sets it again", {'V', 'V', 'C'}, 0x04, 0x04, false, true},
      {"V touches no other bit", {'V', 'C'}, 0xFF, 0xFB, false, true},
      {"D sets DEL and leaves UNV", {'D', 'C'}, 0x04, 0x05, false, true},
      {"d twice clears it again", {'d', 'd', 'c'}, 0x04, 0x04, false, true},
      {"D touches no other bit", {'D', 'C'}, 0xFF, 0xFE, false, true},
      {"C leaves", {'C'}, 0x04, 0x04, false, true},
      {"c leaves", {'c'}, 0x04, 0x04, false, true},
      {"Q leaves and stops the scan", {'Q'}, 0x04, 0x04, true, true},
      {"q after V", {'V', 'q'}, 0x04, 0x00, true, true},
      {"S shows the text, the menu stays", {'S', 27, 'C'}, 0x04, 0x04, false, true},
      {"s shows the text, the menu stays", {'s', 13, 'c'}, 0x04, 0x04, false, true},
      {"Esc changes nothing", {27, 'C'}, 0x04, 0x04, false, true},
      {"Esc does not leave", {27}, 0x04, 0x04, false, false},
      {"Enter changes nothing", {13, 'c'}, 0x04, 0x04, false, true},
      {"an unknown letter changes nothing", {'x', 'C'}, 0x04, 0x04, false, true},
      {"an extended key (Alt-V) changes nothing", {0, 47, 'C'}, 0x04, 0x04, false, true},
      {"the shell key changes nothing", {0, 36, 'C'}, 0x04, 0x04, false, true},
      {"no key: the menu waits", {}, 0x04, 0x04, false, false},
  };
  // The shell key runs the command interpreter inside GetKey: a harmless one.
  setenv("COMSPEC", "/bin/true", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuScene scene(c.keys, c.flagsBefore);
    scene.ShowPanel();
    const MessageHeader before = scene.Header;
    const MenuOutcome outcome = ReviewMenu(scene.Header, scene.Base, scene.Place);
    EXPECT_EQ(!BreakTaken(), c.returned);
    EXPECT_EQ(outcome.End == MenuEnd::Broken, !c.returned);
    EXPECT_EQ(StatusFlags(scene.Header), c.flagsAfter);
    EXPECT_EQ(outcome.End == MenuEnd::Quit, c.stop);
    if (c.returned) {
      EXPECT_EQ(outcome.Key, c.keys.back());
    }
    EXPECT_EQ(Console.ScriptPos, c.keys.size());
    for (size_t i = 0; i < HeaderSize; ++i) {
      if (i != StatusFlagsOffset) {
        EXPECT_EQ(scene.Header.Bytes[i], before.Bytes[i]) << "byte " << i;
      }
    }
  }
}

TEST(ReviewMenu, AFailedLoadStopsTheScanButKeepsTheMenuOpen) {
  MenuScene scene({'S', 'V', 'C'});
  unlink((scene.Dir.Path + "/BASE.dat").c_str());
  // Missing already when the message was offered, as the scan took it.
  scene.Place.Identity = IdentityOf(scene.Header, scene.Place.Files.TextPath);
  scene.ShowPanel();
  const MenuOutcome outcome = ReviewMenu(scene.Header, scene.Base, scene.Place);
  EXPECT_FALSE(BreakTaken());
  EXPECT_EQ(outcome.End, MenuEnd::Continue);
  EXPECT_EQ(outcome.Failure.IoResult, IoFileNotFound);
  EXPECT_EQ(StatusFlags(scene.Header), 0);
  // The review stops: the screen from before the menu, without the last redraw.
  EXPECT_EQ(Runs(5, 15, 17), "{139:UNV}");
  EXPECT_EQ(Runs(10, 20, 21), "{78:##}");
}

TEST(DrawChoiceBox, BoxLabelsAndShadow) {
  MenuScene scene({});
  test::FillCells('#', PaintAttr);
  DrawChoiceBox();
  EXPECT_EQ(Runs(9, 19, 62), "{78:" + Times("#", 44) + "}");
  EXPECT_EQ(Runs(10, 19, 62),
            "{78:#}{25: }{16:┌─[}{27:Select your choice}{16:]" + Times("─", 15) + "}{25:┐ }{78:###}");
  struct Label {
    int row;
    std::string key, text;
  };
  const Label labels[] = {
      {11, "V", "Validate Message"}, {12, "D", "Delete Message"}, {13, "C", "Continue Processing"},
      {14, "S", "Show Message"},     {15, "Q", "Quit"},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(Runs(l.row, 19, 62), "{78:#}{25: }{16:│}{25: }{27:" + l.key + "}{17:-}{31:" + l.text + "}{25:" +
                                       Times(" ", 33 - static_cast<int>(l.text.size())) + "│ }{8:▓▓}{78:#}");
  }
  EXPECT_EQ(Runs(16, 19, 62), "{78:#}{25: }{16:└}{25:" + Times("─", 36) + "┘ }{8:▓▓}{78:#}");
  EXPECT_EQ(Runs(17, 19, 62), "{78:####}{8:" + Times("▓", 39) + "}{78:#}");
  EXPECT_EQ(Runs(18, 19, 62), "{78:" + Times("#", 44) + "}");
}

TEST(ReviewMenu, ClosingGivesBackTheScreenFromBeforeIt) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    std::string unvWord;  // row 5, columns 15 to 17, once the menu is closed
  };
  const Case cases[] = {
      {"S, Esc, then C", {'S', 27, 'C'}, "{139:UNV}"},
      {"S, Enter, then c", {'s', 13, 'c'}, "{139:UNV}"},
      // The restored panel is redrawn with the flags as left...
      {"V then C", {'V', 'C'}, "{7:UnV}"},
      // ...unless the scan stops: then it stays as it was.
      {"V then Q", {'V', 'Q'}, "{139:UNV}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuScene scene(c.keys);
    scene.ShowPanel();
    const std::vector<uint8_t> before = Toolkit.VideoMemory;
    ReviewMenu(scene.Header, scene.Base, scene.Place);
    EXPECT_FALSE(BreakTaken());
    EXPECT_EQ(Runs(5, 15, 17), c.unvWord);
    std::vector<uint8_t> after = Toolkit.VideoMemory;
    // Apart from the flag word, every cell of the screen is as before.
    const size_t unv = (4 * 80 + 14) * 2;
    for (size_t i = unv; i < unv + 6; ++i) after.at(i) = before.at(i);
    EXPECT_TRUE(after == before);
  }
}

TEST(ReviewMenu, RedrawsPanelAndBoxOverThePagersLastPage) {
  MenuScene scene({'S', 27});
  scene.ShowPanel();
  ReviewMenu(scene.Header, scene.Base, scene.Place);
  EXPECT_TRUE(BreakTaken());  // still open when the keys ran out
  EXPECT_EQ(RowText(7, 1, 10), "First line");
  EXPECT_EQ(RowText(8, 1, 11), "Second line");
  EXPECT_EQ(RowText(25, 1, 3), "Esc");
  EXPECT_EQ(RowText(10, 24, 41), "Select your choice");
  // The fields, with the header's number and the file's count of whole records.
  EXPECT_EQ(RowText(1, 7, 16), "FIRST LAST");
  EXPECT_EQ(Runs(4, 59, 76), "{9:[}{15:2}{7:∙∙∙∙}{9:] }{7:of}{9: [}{15:3}{7:∙∙∙∙}{9:]}");
}

TEST(ReviewMenu, WorksWithoutTheSharedScreenImage) {
  MenuScene scene({'V', 'C'});
  Release(Toolkit.SharedScreenImage);
  Toolkit.SharedScreenImage = nullptr;
  scene.ShowPanel();
  ReviewMenu(scene.Header, scene.Base, scene.Place);
  EXPECT_FALSE(BreakTaken());
  EXPECT_EQ(StatusFlags(scene.Header), 0);
  EXPECT_EQ(Runs(5, 15, 17), "{7:UnV}");
  // Nothing to restore from: the box stays.
  EXPECT_EQ(RowText(10, 24, 41), "Select your choice");
}

}  // namespace
}  // namespace quor
