// The message text pager: loads one message's text run into TextBuffer and
// pages its length-prefixed lines below the header panel.
#include "view/TextPager.h"

#include <algorithm>
#include <string_view>

#include "hostdata/HostConfig.h"
#include "platform/SharedFiles.h"
#include "review/ReviewState.h"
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

void DrawBottomBar() {
  const UiPaletteRecord& ui = Review.UiPalette;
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

// Draws the next page from readPos on; true while more text follows it.
bool ShowPage(uint16_t& readPos, OpenLine& line) {
  const UiPaletteRecord& ui = Review.UiPalette;
  const uint8_t pageRows = PageRows();
  const uint16_t textLength = Review.TextLength;
  DrawBox(1, TextTop, 80, pageRows, ui.FrameLightColour, ui.FrameDarkColour, 0, false, 0, 0, "",
          ui.TitleColour);
  uint8_t rowsUsed = 0;
  while (rowsUsed < pageRows) {
    if (!line.Open) {
      if (readPos > textLength) break;
      line = {NextTextLine(Review.TextBuffer, textLength, readPos), {0, LineColour}, true};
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

void ShowMessage(const MessageHeader& header, const MessageBaseRecord& base) {
  if (Review.TextBuffer == nullptr) return;
  Review.TextLength = 0;
  const std::string stem = BaseFile(base);
  const std::string path = BoardPath(MsgDir(Review.HostConfig) + stem, ".dat");
  if (!IsPlainStem(stem)) {
    // Never joined to the message directory: such a base has no files.
    CheckIo(IoFileNotFound, path);
    return;
  }

  SetShareMode(ReadShareMode);
  DosFile file;
  CheckIo(OpenFile(file, path, 1), path);
  // A position of 0 or below names no byte of the file: the text is empty.
  const int32_t position = TextPosition(header);
  const bool inFile = position > 0;
  if (!Review.StopFlag && inFile) CheckIo(SeekRecord(file, static_cast<int64_t>(position) - 1), path);
  if (!Review.StopFlag && inFile) {
    const size_t wanted = std::min<size_t>(TextSize(header), TextBufferSize);
    size_t got = 0;
    const uint16_t result = ReadBlock(file, Review.TextBuffer, wanted, got);
    Review.TextLength = static_cast<uint16_t>(got);
    CheckIo(result, path);
  }
  if (IsOpen(file)) CloseFile(file);
  if (!Review.StopFlag) PageText();
}

void PageText() {
  if (Review.TextBuffer == nullptr) return;
  uint16_t readPos = 1;
  OpenLine line{};
  DrawBottomBar();
  bool more = ShowPage(readPos, line);
  for (;;) {
    GetKey();
    if (BreakTaken()) return;
    const uint16_t key = Toolkit.LastKey;
    if (key == EscKey) return;
    if (key == EnterKey) {
      if (!more) return;
      more = ShowPage(readPos, line);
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
