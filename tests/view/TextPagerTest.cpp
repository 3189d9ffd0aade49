// The text pager: lines taken out of the text run, loading a message's text
// from its base's text file, and paging it with the bottom bar's keys.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "hostdata/MessageStore.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/ReviewMenu.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "support/ScreenText.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "view/TextPager.h"

namespace quor {
namespace {

using test::RowText;
using test::Runs;
using test::Times;

const std::string MoreIndicator = "[   ↓ More ↓   ]";
const std::string EndIndicator = "[END of Message]";

TEST(NextTextLine, TakesLinesWithinTheTextsLength) {
  struct Step {
    std::string line;
    uint16_t readPosAfter;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t textLength;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"00 03 41 42 43, size 5", {0x00, 0x03, 0x41, 0x42, 0x43}, 5, {{"", 2}, {"ABC", 6}, {"", 6}}},
      {"00 03 41 42 43, size 4", {0x00, 0x03, 0x41, 0x42, 0x43}, 4, {{"", 2}, {"AB", 5}, {"", 5}}},
      {"a length byte running past the end", {0x05, 0x41, 0x42}, 3, {{"AB", 4}, {"", 4}}},
      {"a lone length byte at the end", {0x02, 0x41, 0x42, 0x07}, 4, {{"AB", 4}, {"", 5}, {"", 5}}},
      {"an empty text", {}, 0, {{"", 1}}},
      {"a line of 255 characters", [] {
         std::vector<uint8_t> b(256, 'x');
         b[0] = 255;
         return b;
       }(),
       256, {{std::string(255, 'x'), 257}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly textLength bytes on the heap, so that a read past them is caught.
    auto buffer = std::make_unique<uint8_t[]>(c.textLength);
    std::copy(c.bytes.begin(), c.bytes.begin() + c.textLength, buffer.get());
    uint16_t readPos = 1;
    for (const Step& step : c.steps) {
      EXPECT_EQ(NextTextLine(buffer.get(), c.textLength, readPos), step.line);
      EXPECT_EQ(readPos, step.readPosAfter);
    }
  }
}

// A headless run's state with a board whose message directory holds the
// text file BASE.dat, as start-up leaves it.
struct PagerScene {
  test::TempDir Dir;

  PagerScene(uint8_t rows, std::vector<uint8_t> keys) {
    ResetPlatform();
    ResetFiles();
    ResetReview();
    ConsoleSetupHeadless(rows, std::move(keys));
    ResetToolkit(rows);
    ToolkitSetup(DetectEnvironment());
    Review.UiPalette = {9, 0, 16, 11, 15, 1, 15, 7, 11, 7, 249};
    Review.HostConfig = {test::MakeHostConfig(BoardGeneration::Classic, "", Dir.Path + "/"),
                         BoardGeneration::Classic, {}};
    Review.TextBuffer = static_cast<uint8_t*>(Allocate(TextBufferSize));
  }
  ~PagerScene() {
    Release(Review.TextBuffer);
    Review.TextBuffer = nullptr;
    ToolkitRelease();
  }

  void WriteText(std::string_view bytes) const {
    ASSERT_TRUE(test::WriteFileBytes(Dir.Path + "/BASE.dat", bytes));
  }
};

MessageBaseRecord Base(std::string_view stem = "BASE") {
  return {test::MakeBaseRecord(BoardGeneration::Classic, "Base", stem)};
}

MessageHeader Header(int32_t position, uint16_t size) {
  test::HeaderSpec fields;
  fields.TextPosition = position;
  fields.TextSize = size;
  MessageHeader header;
  header.Bytes = test::MakeHeader(fields);
  return header;
}

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

// Pages a text until the key script runs out (which ends the run as a break
// would, leaving the screen as it stood) or the pager returns by itself.
struct PagedResult {
  bool ReturnedByItself;
  uint8_t Rows;
};

PagedResult Page(PagerScene& scene, const std::string& run) {
  scene.WriteText(run);
  ShowMessage(Header(1, static_cast<uint16_t>(run.size())), Base());
  return {!BreakTaken(), Toolkit.ScreenRows};
}

TEST(TextPager, BottomBarAndEndIndicator) {
  PagerScene scene(25, {});
  const PagedResult result = Page(scene, test::MakeTextRun({"Hello"}));
  EXPECT_FALSE(result.ReturnedByItself);
  EXPECT_EQ(Runs(25), "{27:Esc}{17:-}{31:Return to menu  }{27:<CR>}{17:-}{31:Next page" + Times(" ", 15) +
                          EndIndicator + Times(" ", 15) + "}");
  EXPECT_EQ(Runs(7), "{15:Hello}{9:" + Times(" ", 75) + "}");
  for (int row = 8; row <= 24; ++row) EXPECT_EQ(Runs(row), "{9:" + Times(" ", 80) + "}") << "row " << row;
}

TEST(TextPager, PageBreaksFollowTheScreensRows) {
  struct Case {
    const char* name;
    uint8_t rows;
    int lines;             // numbered lines, then
    bool trailingEmpty;    // one empty line (a single 0 byte)
    std::vector<uint8_t> keys;
    bool returned;         // the pager left by itself before the keys ran out
    std::string firstRow;  // row 7
    std::string lastTextRow;  // row ScreenRows - 1
    std::string indicator;
  };
  const Case cases[] = {
      {"25 rows, 18 lines", 25, 18, false, {}, false, "Line 1", "Line 18", EndIndicator},
      {"25 rows, 18 lines, Enter leaves", 25, 18, false, {13}, true, "Line 1", "Line 18", EndIndicator},
      {"25 rows, 18 lines and an empty one", 25, 18, true, {}, false, "Line 1", "Line 18", EndIndicator},
      {"25 rows, 18 lines and an empty one, Enter leaves", 25, 18, true, {13}, true, "Line 1", "Line 18",
       EndIndicator},
      {"25 rows, 19 lines", 25, 19, false, {}, false, "Line 1", "Line 18", MoreIndicator},
      {"25 rows, 19 lines, second page", 25, 19, false, {13}, false, "Line 19", "", EndIndicator},
      {"25 rows, 19 lines, Enter twice leaves", 25, 19, false, {13, 13}, true, "Line 19", "", EndIndicator},
      {"50 rows, 43 lines", 50, 43, false, {13}, true, "Line 1", "Line 43", EndIndicator},
      {"50 rows, 43 lines and an empty one", 50, 43, true, {13}, true, "Line 1", "Line 43", EndIndicator},
      {"50 rows, 44 lines", 50, 44, false, {}, false, "Line 1", "Line 43", MoreIndicator},
      {"50 rows, 44 lines, second page", 50, 44, false, {13}, false, "Line 44", "", EndIndicator},
      {"25 rows, an empty text", 25, 0, false, {}, false, "", "", EndIndicator},
      {"25 rows, an empty text, Enter leaves", 25, 0, false, {13}, true, "", "", EndIndicator},
      {"25 rows, Esc leaves the first of two pages", 25, 19, false, {27}, true, "Line 1", "Line 18",
       MoreIndicator},
      {"25 rows, other keys leave the page alone", 25, 19, false, {' ', 0, 80, 'x', 0, 59}, false, "Line 1",
       "Line 18", MoreIndicator},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerScene scene(c.rows, c.keys);
    std::vector<std::string> lines = NumberedLines(c.lines);
    if (c.trailingEmpty) lines.push_back("");
    const PagedResult result = Page(scene, test::MakeTextRun(lines));
    EXPECT_EQ(result.ReturnedByItself, c.returned);
    auto text = [](int row) {
      std::string t = RowText(row);
      return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(text(7), c.firstRow);
    EXPECT_EQ(text(c.rows - 1), c.lastTextRow);
    for (int row = 8; row < c.rows - 1; ++row) {
      // Rows between hold the lines in order, or are cleared.
      const std::string t = text(row);
      if (!t.empty()) {
        EXPECT_EQ(t.substr(0, 5), "Line ") << "row " << row;
      }
    }
    EXPECT_EQ(test::Cells(50, c.rows, 16), "{31:" + c.indicator + "}");
    EXPECT_EQ(text(c.rows).substr(0, 3), "Esc");
  }
}

TEST(TextPager, LinesStartInWhiteWithTheirColourCodesApplied) {
  PagerScene scene(25, {});
  Toolkit.CaretPalette[2] = 0x1A;
  Page(scene, test::MakeTextRun({"|04Red|17on blue", "plain ^2care", "ABC"}));
  EXPECT_EQ(Runs(7, 1, 11), "{4:Red}{20:on blue}{9: }");
  EXPECT_EQ(Runs(8, 1, 11), "{15:plain }{26:care}{9: }");
  EXPECT_EQ(Runs(9, 1, 4), "{15:ABC}{9: }");
}

// count letters running through the alphabet from `first`, so that a
// character shown twice or dropped shifts everything after it.
std::string Letters(int count, char first) {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + (first - 'a' + i) % 26));
  return text;
}

TEST(TextPager, LongLinesWrapWholeAcrossRowsAndPages) {
  // On 25 rows a page has 18 rows: 14 short lines, a line of 100 (two rows),
  // one of 200 (two rows left: 160 characters, the other 40 on the next
  // page), one of 150 (two rows) and a last short line.
  std::vector<std::string> lines = NumberedLines(14);
  const std::string hundred = Letters(90, 'a') + "|17" + Letters(10, 'a' + 90 % 26);
  const std::string twoHundred = "|04" + Letters(160, 'b') + "|02" + Letters(40, 'b' + 160 % 26);
  const std::string hundredFifty = Letters(150, 'c');
  lines.insert(lines.end(), {hundred, twoHundred, hundredFifty, "Last line"});

  // The cells expected: every line from column 1 of a fresh row, taking
  // whole rows; 18 rows to a page.
  const std::string shown[] = {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Line 6", "Line 7",
                               "Line 8", "Line 9", "Line 10", "Line 11", "Line 12", "Line 13", "Line 14",
                               Letters(100, 'a'), Letters(200, 'b'), hundredFifty, "Last line"};
  std::string stream;
  for (const std::string& line : shown) {
    stream += line + std::string((80 - line.size() % 80) % 80, ' ');
    if (line.empty()) stream += std::string(80, ' ');
  }
  stream.resize(2 * 18 * 80, ' ');

  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    int page;
    std::string indicator;
  };
  const Case cases[] = {{"first page", {}, 0, MoreIndicator}, {"second page", {13}, 1, EndIndicator}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerScene scene(25, c.keys);
    const PagedResult result = Page(scene, test::MakeTextRun(lines));
    EXPECT_FALSE(result.ReturnedByItself);
    for (int row = 7; row <= 24; ++row) {
      const size_t from = static_cast<size_t>(c.page * 18 + row - 7) * 80;
      EXPECT_EQ(RowText(row), stream.substr(from, 80)) << "row " << row;
    }
    EXPECT_EQ(test::Cells(50, 25, 16), "{31:" + c.indicator + "}") << "the bar stays whole";
    EXPECT_EQ(RowText(25, 1, 3), "Esc");
  }

  // Colour codes keep their effect across a wrap and across the page break.
  {
    PagerScene scene(25, {});
    Page(scene, test::MakeTextRun(lines));
    EXPECT_EQ(Runs(21), "{15:" + Letters(80, 'a') + "}");
    EXPECT_EQ(Runs(22), "{15:" + Letters(10, 'a' + 80 % 26) + "}{31:" + Letters(10, 'a' + 90 % 26) + "}{9:" +
                            Times(" ", 60) + "}");
    EXPECT_EQ(Runs(23), "{4:" + Letters(80, 'b') + "}");
    EXPECT_EQ(Runs(24), "{4:" + Letters(80, 'b' + 80 % 26) + "}");
  }
  {
    PagerScene scene(25, {13});
    Page(scene, test::MakeTextRun(lines));
    EXPECT_EQ(Runs(7), "{2:" + Letters(40, 'b' + 160 % 26) + "}{9:" + Times(" ", 40) + "}");
    EXPECT_EQ(Runs(8), "{15:" + Letters(80, 'c') + "}");
    EXPECT_EQ(Runs(9, 1, 71), "{15:" + Letters(70, 'c' + 80 % 26) + "}{9: }");
    EXPECT_EQ(Runs(10, 1, 10), "{15:Last line}{9: }");
  }
}

TEST(ShowMessage, ReadsTheRunAtItsPosition) {
  struct Case {
    const char* name;
    std::string file;
    int32_t position;
    uint16_t size;
    std::string expected;  // TextBuffer's first TextLength bytes
  };
  const std::string run = test::MakeTextRun({"Hi", "there"});
  const Case cases[] = {
      {"at the file's start", run, 1, static_cast<uint16_t>(run.size()), run},
      {"after another message's run", "\x03xyz" + run + "\x01q", 5, static_cast<uint16_t>(run.size()), run},
      {"a file that ends before the run", run, 1, 200, run},
      {"a size of 0", run, 1, 0, ""},
      {"a position at the file's end", run, static_cast<int32_t>(run.size()) + 1, 10, ""},
      {"a position past the file's end", run, 5000, 10, ""},
      {"a position of 0", run, 0, 10, ""},
      {"a negative position", run, -3, 10, ""},
      {"the most negative position", run, INT32_MIN, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerScene scene(25, {});
    scene.WriteText(c.file);
    EXPECT_EQ(ShowMessage(Header(c.position, c.size), Base()).IoResult, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Review.TextBuffer), Review.TextLength), c.expected);
    // The pager ran: its bar is on the last row.
    EXPECT_EQ(RowText(25, 1, 3), "Esc");
  }
}

TEST(ShowMessage, ATextLongerThanTheBufferPagesItsFirst65520Bytes) {
  PagerScene scene(25, {});
  std::string file(70000, '\0');
  file[65519] = 'E';  // the buffer's last byte
  file[65520] = 'X';  // beyond it
  scene.WriteText(file);
  EXPECT_EQ(ShowMessage(Header(1, 65535), Base()).IoResult, 0);
  EXPECT_EQ(Review.TextLength, 65520);
  EXPECT_EQ(Review.TextBuffer[65519], 'E');
}

// A text that can't be read is told at once on row 8, with the reason and
// the path; nothing else is drawn, and the failure is returned, so that the
// scan stops.
TEST(ShowMessage, FailuresStopTheScanAndAreToldOnRow8) {
  struct Case {
    const char* name;
    bool writeFile;
    std::string stem;
    bool bufferMissing;
    uint16_t ioResult;
    std::string note;  // row 8 after the base's message directory; empty: untouched
  };
  const Case cases[] = {
      {"a missing text file", false, "BASE", false, IoFileNotFound, "BASE.dat"},
      {"a stem that leaves the message directory", true, "../BASE", false, IoFileNotFound, "../BASE.dat"},
      {"a stem with a drive", true, "C:BASE", false, IoFileNotFound, "C:BASE.dat"},
      {"no text buffer", true, "BASE", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerScene scene(25, {13});
    if (c.writeFile) scene.WriteText(test::MakeTextRun({"Hello"}));
    if (c.bufferMissing) {
      Release(Review.TextBuffer);
      Review.TextBuffer = nullptr;
    }
    test::FillCells('#', 0x4E);
    const ScanFailureRecord failed = ShowMessage(Header(1, 6), Base(c.stem));
    EXPECT_EQ(failed.IoResult, c.ioResult);
    if (c.ioResult != 0) {
      EXPECT_NE(failed.Path.find(c.stem + ".dat"), std::string::npos) << failed.Path;
    }
    for (int row = 1; row <= 25; ++row) {
      if (row == 8 && !c.note.empty()) continue;
      EXPECT_EQ(Runs(row), "{78:" + Times("#", 80) + "}") << "row " << row;
    }
    if (!c.note.empty()) {
      const std::string line = "Text can't be read: not found: " + scene.Dir.Path + "/" + c.note;
      EXPECT_EQ(Runs(8), "{12:" + line + Times(" ", 80 - static_cast<int>(line.size())) + "}");
    }
    // No key was read: the pager never waited.
    EXPECT_EQ(Console.ScriptPos, 0u);
  }
}

}  // namespace
}  // namespace quor
