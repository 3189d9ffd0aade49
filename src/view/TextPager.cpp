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

uint8_t PageRows(uint8_t screenRows) {
  return screenRows > TextTop ? static_cast<uint8_t>(screenRows - TextTop) : 0;
}

void DrawBottomBar(const UiPaletteRecord& ui, uint8_t row) {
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

// How far the text has been shown, and the height of the screen the page
// on show was laid out for.
struct Paging {
  uint16_t ReadPos;
  OpenLine Line;
  uint8_t ScreenRows;
};

// Draws the next page on the rows the terminal shows now, the bar on the
// last of them; true while more text follows it.
bool ShowPage(const UiPaletteRecord& ui, const uint8_t* text, uint16_t textLength, Paging& paging) {
  paging.ScreenRows = VisibleRows();
  const uint8_t pageRows = PageRows(paging.ScreenRows);
  uint16_t& readPos = paging.ReadPos;
  OpenLine& line = paging.Line;
  DrawBottomBar(ui, paging.ScreenRows);
  DrawBox(1, TextTop, 80, pageRows, ui.FrameLightColour, ui.FrameDarkColour, 0, false, 0, 0, "",
          ui.TitleColour);
  uint8_t rowsUsed = 0;
  while (rowsUsed < pageRows) {
    if (!line.Open) {
      if (readPos > textLength) break;
      line = {NextTextLine(text, textLength, readPos), {0, LineColour}, true};
    }
    const uint8_t rows = std::min<uint8_t>(RowsFor(ColouredCells(line.Text, line.Place.Next)),
                                           static_cast<uint8_t>(pageRows - rowsUsed));
    line.Place = WriteColouredRows(static_cast<uint8_t>(TextTop + rowsUsed), rows, line.Text, line.Place);
    rowsUsed = static_cast<uint8_t>(rowsUsed + rows);
    line.Open = ColouredCells(line.Text, line.Place.Next) > 0;
  }
  // A single byte left over can only be a length byte with nothing behind it.
  const bool more = line.Open || readPos < textLength;
  WriteAt(IndicatorCol, paging.ScreenRows, static_cast<uint8_t>(ui.BarBackground + ui.LabelColour),
          more ? MoreIndicator : EndIndicator);
  return more;
}

}  // namespace

void PageText(const UiPaletteRecord& ui, const uint8_t* text, uint16_t length) {
  if (text == nullptr) return;
  Paging paging{1, {}, 0};
  Paging pageStart = paging;
  bool more = ShowPage(ui, text, length, paging);
  for (;;) {
    const bool keyed = GetKeyOrResize();
    if (BreakTaken()) return;
    const uint16_t key = keyed ? Toolkit.LastKey : 0;
    if (key == EscKey) return;
    if (VisibleRows() != paging.ScreenRows) {
      // The terminal's height changed under the page: the same page again,
      // laid out for the rows it shows now, so that no line goes unseen.
      paging = pageStart;
      more = ShowPage(ui, text, length, paging);
    } else if (key == EnterKey) {
      if (!more) return;
      pageStart = paging;
      more = ShowPage(ui, text, length, paging);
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
