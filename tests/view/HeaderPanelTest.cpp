// The header panel: the frame, the values in their slots and colours, the
// lit flags, values that run over their slots, and the base name's colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostdata/MessageStore.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "support/ScreenText.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"
#include "view/HeaderPanel.h"

namespace quor {
namespace {

using test::Runs;
using test::Times;

const std::string Dot = "∙";  // FieldFillChar 249

void SetUpPanel() {
  ResetReview();
  ResetToolkit(25);
  Toolkit.FieldFillColour = 7;
  for (uint8_t n = 0; n < 10; ++n) Toolkit.CaretPalette[n] = n;
  Review.UiPalette = {9, 0, 16, 11, 15, 1, 15, 7, 11, 7, 249};
}

MessageHeader Header(const test::HeaderSpec& fields) {
  MessageHeader header;
  header.Bytes = test::MakeHeader(fields);
  return header;
}

MessageBaseRecord Base(std::string_view name) {
  return {test::MakeBaseRecord(BoardGeneration::Classic, name, "GENERAL")};
}

TEST(HeaderPanel, FrameHasEveryLabelSlotAndTheTemplate) {
  SetUpPanel();
  test::FillCells('#', 0x4E);
  ShowHeaderFrame(Review.UiPalette);
  EXPECT_EQ(Runs(1), "{15:From}{9: [}{7:" + Times(Dot, 36) + "}{9:]  }{15:PDate}{9: [}{7:" + Times(Dot, 10) +
                         "}{9:]         }{15:Day}{9: [}{7:" + Dot + "}{9:] }");
  EXPECT_EQ(Runs(2), "{15:To}{9:   [}{7:" + Times(Dot, 36) + "}{9:]  }{15:ODate}{9: [}{7:" + Times(Dot, 19) +
                         "}{9:]        }");
  EXPECT_EQ(Runs(3), "{15:Subj}{9: [}{7:" + Times(Dot, 40) + "}{9:]  }{15:Siz}{9: [}{7:" + Times(Dot, 5) +
                         "}{9:]  }{15:Num Rep}{9: [}{7:" + Times(Dot, 5) + "}{9:]   }");
  EXPECT_EQ(Runs(4), "{15:Base Name}{9: [}{7:" + Times(Dot, 40) + "}{9:]  }{15:Msg}{9: [}{7:" + Times(Dot, 5) +
                         "}{9:] }{7:of}{9: [}{7:" + Times(Dot, 5) + "}{9:]    }");
  EXPECT_EQ(Runs(5), "{15:Atr}{9:  }{7:Del Sent UnV Pmt Mci? NetM Pvt Fwd File SavF}{9:     }{15:Location}{9: [}{7:" +
                         Times(Dot, 10) + "}{9:]     }");
  EXPECT_EQ(Runs(6), "{9:" + Times("─", 80) + "}");
  EXPECT_EQ(Runs(7), "{78:" + Times("#", 80) + "}");
}

TEST(HeaderPanel, ValuesStandInTheirSlotsAndColours) {
  SetUpPanel();
  ShowHeaderFrame(Review.UiPalette);
  test::HeaderSpec fields;
  fields.FromName = "FIRST LAST";
  fields.ToName = "RENEGADE SYSOP";
  fields.TextPosition = -7;
  fields.TextSize = 65535;
  fields.PDate = 1234567;
  fields.Day = 5;
  fields.StatusFlags = StatusUnv;
  fields.NumReplies = 65535;
  fields.Subject = "Hello";
  fields.ODate = "12/24/26";
  ShowHeaderFields(Review.UiPalette, Header(fields), Base("General"), 2, 3);

  EXPECT_EQ(Runs(1), "{15:From}{9: [}{15:FIRST LAST}{7:" + Times(Dot, 26) + "}{9:]  }{15:PDate}{9: [}{15:1234567}{7:" +
                         Times(Dot, 3) + "}{9:]         }{15:Day}{9: [}{15:5}{9:] }");
  EXPECT_EQ(Runs(2), "{15:To}{9:   [}{15:RENEGADE SYSOP}{7:" + Times(Dot, 22) + "}{9:]  }{15:ODate}{9: [}{15:12/24/26}{7:" +
                         Times(Dot, 11) + "}{9:]        }");
  // 65535 fills a 5-wide slot exactly.
  EXPECT_EQ(Runs(3), "{15:Subj}{9: [}{11:Hello}{7:" + Times(Dot, 35) +
                         "}{9:]  }{15:Siz}{9: [}{15:65535}{9:]  }{15:Num Rep}{9: [}{15:65535}{9:]   }");
  EXPECT_EQ(Runs(4), "{15:Base Name}{9: [}{15:General}{7:" + Times(Dot, 33) + "}{9:]  }{15:Msg}{9: [}{15:2}{7:" +
                         Times(Dot, 4) + "}{9:] }{7:of}{9: [}{15:3}{7:" + Times(Dot, 4) + "}{9:]    }");
  EXPECT_EQ(Runs(5), "{15:Atr}{9:  }{7:Del Sent }{139:UNV}{7: Pmt Mci? NetM Pvt Fwd File SavF}{9:     }{15:Location}{9: [}{15:-7}{7:" +
                         Times(Dot, 8) + "}{9:]     }");
  EXPECT_EQ(Runs(6), "{9:" + Times("─", 80) + "}");
}

// Each redraw starts from the empty template: a flag lit before is dark
// again when its bit is gone.
TEST(HeaderPanel, SetFlagsLightTheirWords) {
  struct Case {
    const char* name;
    uint8_t flags;
    std::string row5;  // columns 6 to 49
  };
  const Case cases[] = {
      {"unvalidated only", StatusUnv, "{7:Del Sent }{139:UNV}{7: Pmt Mci? NetM Pvt Fwd File SavF}"},
      {"all eight", 0xFF,
       "{139:DEL}{7: }{11:SENT}{7: }{139:UNV}{7: }{11:PMT}{7: }{11:MCI?}{7: }{11:NETM}{7: }{11:PVT}{7: }{11:FWD}"
       "{7: File SavF}"},
      {"none, after all were lit", 0, "{7:Del Sent UnV Pmt Mci? NetM Pvt Fwd File SavF}"},
      {"deleted and forwarded", StatusDel | StatusFwd,
       "{139:DEL}{7: Sent UnV Pmt Mci? NetM Pvt }{11:FWD}{7: File SavF}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpPanel();
    ShowHeaderFrame(Review.UiPalette);
    test::HeaderSpec fields;
    fields.StatusFlags = 0xFF;
    ShowHeaderFields(Review.UiPalette, Header(fields), Base("B"), 1, 1);
    fields.StatusFlags = c.flags;
    ShowHeaderFields(Review.UiPalette, Header(fields), Base("B"), 1, 1);
    EXPECT_EQ(Runs(5, 6, 49), c.row5);
  }
}

// Values are not cut to their slots; only the base name is, to 40.
TEST(HeaderPanel, ValuesRunOverTheirSlots) {
  SetUpPanel();
  ShowHeaderFrame(Review.UiPalette);
  test::HeaderSpec fields;
  fields.Day = 12;
  fields.FromName = std::string(38, 'F');
  fields.PDate = -2147483647 - 1;
  ShowHeaderFields(Review.UiPalette, Header(fields), Base("B"), 1, 1);
  EXPECT_EQ(Runs(1, 77, 80), "{9:[}{15:12}{9: }");
  EXPECT_EQ(Runs(1, 6, 45), "{9:[}{15:" + std::string(38, 'F') + "}{9: }");
  // IntToStr keeps the first 10 characters of "-2147483648".
  EXPECT_EQ(Runs(1, 52, 64), "{9:[}{15:-214748364}{9:] }");
}

// The message number and count are shown whole, each in its brackets, and
// the row stays within 80 columns: the slots grow, and past what the row's
// free end holds everything moves left, the base name's slot giving way.
// Back to numbers of five digits, the row is as before.
TEST(HeaderPanel, MessageNumbersOfSixDigitsAndMoreAreShownWhole) {
  struct Case {
    const char* name;
    int32_t n, m;
    std::string row4;
  };
  const std::string name38 = std::string(38, 'N');
  const Case cases[] = {
      {"six digits", 200000, 200000,
       "{15:Base Name}{9: [}{15:" + std::string(40, 'N') + "}{9:]  }{15:Msg}{9: [}{15:200000}{9:] }{7:of}{9: [}{15:200000}{9:]  }"},
      {"ten digits", 123456, 2147483647,
       "{15:Base Name}{9: [}{15:" + name38 + "}{9:]  }{15:Msg}{9: [}{15:123456}{9:] }{7:of}{9: [}{15:2147483647}{9:]}"},
      {"the largest of both", 2147483647, 2147483647,
       "{15:Base Name}{9: [}{15:" + std::string(34, 'N') + "}{9:]  }{15:Msg}{9: [}{15:2147483647}{9:] }{7:of}{9: [}{15:2147483647}{9:]}"},
      {"five digits again", 99999, 99999,
       "{15:Base Name}{9: [}{15:" + std::string(40, 'N') + "}{9:]  }{15:Msg}{9: [}{15:99999}{9:] }{7:of}{9: [}{15:99999}{9:]    }"},
  };
  SetUpPanel();
  ShowHeaderFrame(Review.UiPalette);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drawn over the row of the case before: nothing of it is left.
    ShowHeaderFields(Review.UiPalette, Header({}), Base(std::string(40, 'N')), c.n, c.m);
    EXPECT_EQ(Runs(4), c.row4);
  }
}

TEST(HeaderPanel, BaseNameIsCutToFortyCharacters) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  struct Case {
    const char* name;
    MessageBaseRecord base;
  };
  // A length byte of 60 over a name of 60 characters in the record.
  MessageBaseRecord lying{std::vector<uint8_t>(272, 'x')};
  lying.Bytes[0] = 60;
  std::copy(forty.begin(), forty.end(), lying.Bytes.begin() + 1);
  const Case cases[] = {
      {"forty characters", Base(forty)},
      {"a length byte claiming sixty", lying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpPanel();
    ShowHeaderFrame(Review.UiPalette);
    ShowHeaderFields(Review.UiPalette, Header({}), c.base, 1, 1);
    EXPECT_EQ(Runs(4, 11, 54), "{9:[}{15:" + forty + "}{9:]  }");
  }
}

TEST(HeaderPanel, ColourCodesShowInSubjectButTakeEffectInBaseName) {
  SetUpPanel();
  Toolkit.CaretPalette[3] = 0x1E;
  ShowHeaderFrame(Review.UiPalette);
  test::HeaderSpec fields;
  fields.Subject = "A|04Red^3Cy";
  ShowHeaderFields(Review.UiPalette, Header(fields), Base("A|04Red^3Cy"), 1, 1);
  EXPECT_EQ(Runs(3, 6, 47), "{9:[}{11:A|04Red^3Cy}{7:" + Times(Dot, 29) + "}{9:]}");
  EXPECT_EQ(Runs(4, 11, 52), "{9:[}{15:A}{4:Red}{30:Cy}{7:" + Times(Dot, 34) + "}{9:]}");
}

// The screen ShowHeaderFrame leaves: the frame's rows, the attribute and
// the cursor.
struct FrameScreen {
  std::vector<uint8_t> Rows;
  uint8_t Attr, CursorCol, CursorRow;
  bool operator==(const FrameScreen&) const = default;
};

FrameScreen TakeFrameScreen() {
  const auto& memory = Toolkit.VideoMemory;
  return {{memory.begin(), memory.begin() + 6 * 160}, Toolkit.CurrentAttr, Toolkit.CursorCol, Toolkit.CursorRow};
}

FrameScreen DrawnFrame(const UiPaletteRecord& ui) {
  SetUpPanel();
  test::FillCells('#', 0x4E);
  ShowHeaderFrame(ui);
  return TakeFrameScreen();
}

// The frame put back at each base is the frame drawn, over whatever an
// offer and the progress line left, and for the colours asked: a frame kept
// for other colours is drawn anew.
TEST(HeaderPanel, FramePutBackIsTheFrameDrawn) {
  const UiPaletteRecord ui = {9, 0, 16, 11, 15, 1, 15, 7, 11, 7, 249};
  UiPaletteRecord other = ui;
  other.FrameLightColour = 12;
  other.FieldFillChar = '.';
  const FrameScreen drawn = DrawnFrame(ui), drawnOther = DrawnFrame(other);
  ASSERT_NE(drawn, drawnOther);

  SetUpPanel();
  test::FillCells('#', 0x4E);
  KeptHeaderFrame kept;
  PutHeaderFrame(ui, kept);
  EXPECT_EQ(TakeFrameScreen(), drawn);
  test::HeaderSpec fields;
  fields.Subject = "Drawn over";
  fields.StatusFlags = 0xFF;
  ShowHeaderFields(ui, Header(fields), Base("A long base name of forty characters...."), 123456, 654321);
  WriteAt(2, 6, 9, "[SEARCHING]");
  Toolkit.CurrentAttr = 0x1F;
  SetCursorPos(40, 20);
  PutHeaderFrame(ui, kept);
  EXPECT_EQ(TakeFrameScreen(), drawn);
  EXPECT_EQ(test::Runs(7), "{78:" + Times("#", 80) + "}");
  PutHeaderFrame(other, kept);
  EXPECT_EQ(TakeFrameScreen(), drawnOther);
}

}  // namespace
}  // namespace quor
