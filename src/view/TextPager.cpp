// The message text pager: a message's text run, its length-prefixed lines
// paged below the header panel with the bottom bar's keys.
#include "view/TextPager.h"

#include <algorithm>
#include <string_view>

#include "hostdata/MessageStore.h"
#include "tui/Boxes.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"
#include "view/ColourWriter.h"

namespace quor {

namespace {

constexpr uint8_t LineColour = 15;
constexpr uint8_t TextTop = 7;
constexpr uint8_t IndicatorCol = 50;

constexpr char Down = 25;
constexpr char MoreText[] = {'[', ' ', ' ', ' ', Down, ' ', 'M', 'o', 'r', 'e',
                             ' ', Down, ' ', ' ', ' ', ']'};
constexpr std::string_view MoreIndicator(MoreText, sizeof MoreText);
constexpr std::string_view EndIndicator = "[END of Message]";

uint8_t PageRows() {
  return Toolkit.ScreenRows > TextTop ? static_cast<uint8_t>(Toolkit.ScreenRows - TextTop) : 0;
}

void DrawBottomBar(const UiPaletteRecord& ui) {
  const uint8_t row = Toolkit.ScreenRows;
  WriteAt(1, row, static_cast<uint8_t>(ui.BarBackground + 15), std::string(80, ' '));
  DrawKeyLabel(1, row, ui.KeyColour, ui.KeyTextColour, ui.KeyDashColour, ui.BarBackground, "Esc", "-",
               "Return to menu");
  DrawKeyLabel(21, row, ui.KeyColour, ui.KeyTextColour, ui.KeyDashColour, ui.BarBackground, "<CR>", "-",
               "Next page");
}

// The line on show: a line longer than a row takes as many rows as it
// needs, and one that does not fit on the page's rows left goes on at the
// top of the next page, in the colour it had reached.
struct OpenLine {
  std::string Text;
  ColouredPlace Place;
  bool Open;
};

uint8_t RowsFor(size_t cells) {
  return static_cast<uint8_t>(std::max<size_t>(1, (cells + ScreenColumns - 1) / ScreenColumns));
}

// The text being paged and how far it has been shown.
struct Paging {
  const UiPaletteRecord& Ui;
  const uint8_t* Text;
  uint16_t Length;
  uint16_t ReadPos;
  OpenLine Line;
};

// Draws the next page; true while more text follows it.
bool ShowPage(Paging& paging) {
  const UiPaletteRecord& ui = paging.Ui;
  const uint8_t pageRows = PageRows();
  const uint16_t textLength = paging.Length;
  uint16_t& readPos = paging.ReadPos;
  OpenLine& line = paging.Line;
  DrawBox(1, TextTop, 80, pageRows, ui.FrameLightColour, ui.FrameDarkColour, 0, false, 0, 0, "",
          ui.TitleColour);
  uint8_t rowsUsed = 0;
  while (rowsUsed < pageRows) {
    if (!line.Open) {
      if (readPos > textLength) break;
      line = {NextTextLine(paging.Text, textLength, readPos), {0, LineColour}, true};
    }
    const uint8_t rows = std::min<uint8_t>(RowsFor(ColouredCells(line.Text, line.Place.Next)),
                                           static_cast<uint8_t>(pageRows - rowsUsed));
    line.Place = WriteColouredRows(static_cast<uint8_t>(TextTop + rowsUsed), rows, line.Text, line.Place);
    rowsUsed = static_cast<uint8_t>(rowsUsed + rows);
    line.Open = ColouredCells(line.Text, line.Place.Next) > 0;
  }
  // A single byte left over can only be a length byte with nothing behind it.
  const bool more = line.Open || readPos < textLength;
  WriteAt(IndicatorCol, Toolkit.ScreenRows, static_cast<uint8_t>(ui.BarBackground + ui.LabelColour),
          more ? MoreIndicator : EndIndicator);
  return more;
}

}  // namespace

void PageText(const UiPaletteRecord& ui, const uint8_t* text, uint16_t length) {
  if (text == nullptr) return;
  Paging paging{ui, text, length, 1, {}};
  DrawBottomBar(ui);
  bool more = ShowPage(paging);
  for (;;) {
    GetKey();
    if (BreakTaken()) return;
    const uint16_t key = Toolkit.LastKey;
    if (key == EscKey) return;
    if (key == EnterKey) {
      if (!more) return;
      more = ShowPage(paging);
    }
  }
}

std::string NextTextLine(const uint8_t* buffer, uint16_t textLength, uint16_t& readPos) {
  std::string line;
  // The bound never exceeds the text buffer, so readPos cannot wrap.
  const uint16_t bound = static_cast<uint16_t>(std::min<size_t>(textLength, TextBufferSize));
  if (buffer == nullptr || readPos == 0 || readPos > bound) return line;
  const uint8_t length = buffer[readPos - 1];
  ++readPos;
  for (uint8_t i = 0; i < length; ++i) {
    if (readPos <= bound) {
      line.push_back(static_cast<char>(buffer[readPos - 1]));
      ++readPos;
    }
  }
  return line;
}

}  // namespace quor
