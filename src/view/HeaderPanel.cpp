// The header panel: the frame drawn once per base, the empty slots, and one
// header's values and lit flags over them.
#include "view/HeaderPanel.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "tui/Boxes.h"
#include "tui/Strings.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"
#include "view/ColourWriter.h"

namespace quor {

namespace {

// Draws the header panel straight into the cell array: fixed labels, bracketed slots and a rule
// below, then one message's values written over the slots. The frame can be copied back from kept
// cells while the palette and fill colour stay the same. Showing a message redraws the slots and
// flag words first, which wipes the previous message's values, and then writes the new ones. The
// drawing and the values derive row 4's layout from the same two numbers, so both must use the
// same calculation.
constexpr uint8_t ValueColour = 15;
constexpr uint8_t SubjectColour = 11;
// 139 is 128 + 11: the lit flag colour with the attribute's top bit set.
constexpr uint8_t BlinkingFlagColour = 139;
constexpr uint8_t LitFlagColour = 11;
constexpr size_t BaseNameShown = 40;

constexpr std::string_view FlagTemplate = "Del Sent UnV Pmt Mci? NetM Pvt Fwd File SavF";

struct Label {
  uint8_t Col, Row;
  std::string_view Text;
};

constexpr Label Labels[] = {
    {1, 1, "From"}, {46, 1, "PDate"}, {73, 1, "Day"},      {1, 2, "To"},
    {46, 2, "ODate"}, {1, 3, "Subj"}, {50, 3, "Siz"},      {63, 3, "Num Rep"},
    {1, 4, "Base Name"}, {1, 5, "Atr"},                   {55, 5, "Location"},
};

struct Slot {
  // Col is the opening bracket, so a value starts at Col + 1 and the closing bracket stands at Col
  // + Width + 1. Moving a slot here means moving the matching WriteAt column in ShowHeaderFields.
  uint8_t Col, Row, Width;
};

// In the order they are drawn; the flag template comes before Location.
constexpr Slot Slots[] = {
    {6, 1, 36},   // From
    {6, 2, 36},   // To
    {6, 3, 40},   // Subj
    {52, 1, 10},  // PDate
    {52, 2, 19},  // ODate
    {54, 3, 5},   // Siz
    {71, 3, 5},   // Num Rep
    {77, 1, 1},   // Day
};
constexpr Slot LocationSlot = {64, 5, 10};

struct Flag {
  uint8_t Bit;
  std::string_view Text;
  uint8_t Col;
  uint8_t Colour;
};

// Col must match the word's place in FlagTemplate, which starts at column 6: "Sent" is 4
// characters in, hence 10, and "UnV" is 9 in, hence 15. The capitals are as long as the word they
// cover, so nothing of it shows through.
constexpr Flag Flags[] = {
    {StatusDel, "DEL", 6, BlinkingFlagColour},  {StatusSent, "SENT", 10, LitFlagColour},
    {StatusUnv, "UNV", 15, BlinkingFlagColour}, {StatusPmt, "PMT", 19, LitFlagColour},
    {StatusMci, "MCI?", 23, LitFlagColour},     {StatusNetm, "NETM", 28, LitFlagColour},
    {StatusPvt, "PVT", 33, LitFlagColour},      {StatusFwd, "FWD", 37, LitFlagColour},
};

void DrawSlot(const UiPaletteRecord& ui, const Slot& slot) {
  DrawField(slot.Col, slot.Row, slot.Width, ui.FrameLightColour, 0, static_cast<char>(ui.FieldFillChar));
}

// Row 4 from the base name's slot on: the slots of the message number and
// count grow to hold every digit, with their closing brackets, and the row
// moves left to stay within 80 columns, the base name's slot giving up
// what it must.
struct NumberRow {
  Slot BaseName, Msg, Of;
  uint8_t MsgLabelCol, OfLabelCol;
};

constexpr uint8_t StandardNumberWidth = 5;
constexpr uint8_t StandardMsgLabelCol = 55;
constexpr uint8_t NumberRowLastCol = 80;
constexpr uint8_t BaseNameSlotCol = 11;

// Numbers of up to five characters give span 22 and leave "Msg" at column 55. Two ten-digit
// numbers give span 32: "Msg" moves to 81 - 32 = 49, the base name shrinks to 34, the slots open
// at 53 and 69, and the last bracket lands on column 80.
NumberRow NumberRowFor(int32_t n, int32_t m) {
  const auto width = [](int32_t value) {
    return static_cast<uint8_t>(std::max<size_t>(StandardNumberWidth, IntToStr(value).size()));
  };
  const uint8_t msgWidth = width(n), ofWidth = width(m);
  // "Msg [" n "] of [" m "]"
  const int span = 12 + msgWidth + ofWidth;
  const auto msgLabel = static_cast<uint8_t>(std::min<int>(StandardMsgLabelCol, NumberRowLastCol + 1 - span));
  NumberRow row{};
  // Two blanks between the base name's closing bracket and "Msg".
  row.BaseName = {BaseNameSlotCol, 4, static_cast<uint8_t>(std::min<int>(BaseNameShown, msgLabel - 15))};
  row.MsgLabelCol = msgLabel;
  row.Msg = {static_cast<uint8_t>(msgLabel + 4), 4, msgWidth};
  row.OfLabelCol = static_cast<uint8_t>(row.Msg.Col + msgWidth + 3);
  row.Of = {static_cast<uint8_t>(row.OfLabelCol + 3), 4, ofWidth};
  return row;
}

void DrawNumberRow(const UiPaletteRecord& ui, const NumberRow& row) {
  // What a wider row drew before is blanked as the frame's fill.
  WriteAt(BaseNameSlotCol, 4, ui.FrameLightColour, std::string(NumberRowLastCol + 1 - BaseNameSlotCol, ' '));
  DrawSlot(ui, row.BaseName);
  WriteAt(row.MsgLabelCol, 4, ui.LabelColour, "Msg");
  DrawSlot(ui, row.Msg);
  WriteAt(row.OfLabelCol, 4, ui.DimLabelColour, "of");
  DrawSlot(ui, row.Of);
}

void DrawFlagTemplate(const UiPaletteRecord& ui) {
  WriteAt(6, 5, ui.FlagLabelColour, FlagTemplate);
}

void DrawRule(const UiPaletteRecord& ui) {
  const char rule = static_cast<char>(196);
  WriteAt(1, 6, ui.FrameLightColour, Replicate({&rule, 1}, 80));
}

}  // namespace

void ShowHeaderFrame(const UiPaletteRecord& ui) {
  DrawBox(1, 1, 80, 5, ui.FrameLightColour, ui.FrameDarkColour, 0, false, 0, 0, "", ui.TitleColour);
  DrawRule(ui);
  for (const Label& label : Labels) WriteAt(label.Col, label.Row, ui.LabelColour, label.Text);
  DrawFlagTemplate(ui);
  // Zeros give the standard widths, the layout for a frame without a message.
  DrawFieldSlots(ui, 0, 0);
}

void PutHeaderFrame(const UiPaletteRecord& ui, KeptHeaderFrame& kept) {
  constexpr size_t FrameBytes = 6 * ScreenColumns * 2;
  auto& memory = Toolkit.VideoMemory;
  // The empty test comes first because the other kept fields mean nothing until a frame has been
  // stored. The fill colour is compared separately, as it lives in Toolkit and not in the palette.
  const bool same = !kept.Cells.empty() && kept.Palette == ui && kept.FillColour == Toolkit.FieldFillColour;
  if (same && memory.size() >= FrameBytes) {
    std::copy(kept.Cells.begin(), kept.Cells.end(), memory.begin());
    // Attribute and cursor are put back too, so later drawing starts from the same state as after
    // a real draw.
    Toolkit.CurrentAttr = kept.Attr;
    SetCursorPos(kept.CursorCol, kept.CursorRow);
    return;
  }
  ShowHeaderFrame(ui);
  // With fewer than six rows in the array nothing is stored, and the next call draws again.
  if (memory.size() < FrameBytes) return;
  kept.Cells.assign(memory.begin(), memory.begin() + FrameBytes);
  kept.Palette = ui;
  kept.FillColour = Toolkit.FieldFillColour;
  kept.Attr = Toolkit.CurrentAttr;
  kept.CursorCol = Toolkit.CursorCol;
  kept.CursorRow = Toolkit.CursorRow;
}

void DrawFieldSlots(const UiPaletteRecord& ui, int32_t n, int32_t m) {
  for (const Slot& slot : Slots) DrawSlot(ui, slot);
  DrawNumberRow(ui, NumberRowFor(n, m));
  // Rewriting the template also puts out flags lit for the previous message.
  DrawFlagTemplate(ui);
  DrawSlot(ui, LocationSlot);
}

void ShowHeaderFields(const UiPaletteRecord& ui, const MessageHeader& header, const MessageBaseRecord& base,
                      int32_t n, int32_t m) {
  const NumberRow numbers = NumberRowFor(n, m);
  std::string baseName = BaseName(base);
  // WriteColoured does not clip to the slot, so the name is cut here to spare the closing bracket.
  // The cut counts bytes, colour codes included: "|11General" uses 10 of them for 7 cells.
  if (baseName.size() > numbers.BaseName.Width) baseName.resize(numbers.BaseName.Width);

  DrawFieldSlots(ui, n, m);
  DrawRule(ui);

  WriteAt(7, 1, ValueColour, FromName(header));
  WriteAt(53, 1, ValueColour, IntToStr(PDate(header)));
  WriteAt(78, 1, ValueColour, IntToStr(Day(header)));
  WriteAt(7, 2, ValueColour, ToName(header));
  WriteAt(53, 2, ValueColour, ODate(header));
  WriteAt(7, 3, SubjectColour, Subject(header));
  WriteAt(55, 3, ValueColour, IntToStr(TextSize(header)));
  WriteAt(72, 3, ValueColour, IntToStr(NumReplies(header)));
  WriteColoured(numbers.BaseName.Col + 1, 4, ValueColour, baseName);
  WriteAt(numbers.Msg.Col + 1, 4, ValueColour, IntToStr(n));
  WriteAt(numbers.Of.Col + 1, 4, ValueColour, IntToStr(m));
  WriteAt(65, 5, ValueColour, IntToStr(TextPosition(header)));

  const uint8_t flags = StatusFlags(header);
  for (const Flag& flag : Flags) {
    if ((flags & flag.Bit) != 0) WriteAt(flag.Col, 5, flag.Colour, flag.Text);
  }
}

}  // namespace quor
