// The text pager and its colour-code writer over arbitrary text, keys and
// caret palette, drawing into the headless cell array: from the buffer as
// the review loads it, or loaded from a text file in the target's own
// temporary directory at an arbitrary position and size.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "hostdata/MessageStore.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/ReviewMenu.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "view/TextPager.h"

namespace quor::fuzz {
namespace {

constexpr size_t PanelBytes = 6 * ScreenColumns * 2;  // rows 1 to 6, the header panel's

void SetUp(uint8_t rows, std::vector<uint8_t> script, const std::vector<uint8_t>& palette) {
  ResetPlatform();
  ResetFiles();
  ResetReview();
  ConsoleSetupHeadless(rows, std::move(script));
  ResetToolkit(rows);
  ToolkitSetup(DetectEnvironment());
  // Alt-J in the script would start a shell.
  Toolkit.ShellHotKeyEnabled = false;
  std::copy(palette.begin(), palette.end(), Toolkit.CaretPalette.begin());
  Review.UiPalette = {9, 0, 16, 11, 15, 1, 15, 7, 11, 7, 249};
  // A pattern the pager must leave alone above its box.
  for (size_t i = 0; i < Toolkit.VideoMemory.size(); ++i) Toolkit.VideoMemory[i] = static_cast<uint8_t>(i * 7 + 1);
}

bool PanelUntouched() {
  for (size_t i = 0; i < PanelBytes; ++i) {
    if (Toolkit.VideoMemory[i] != static_cast<uint8_t>(i * 7 + 1)) return false;
  }
  return true;
}

void PageBuffer(const std::vector<uint8_t>& text) {
  const uint16_t length = static_cast<uint16_t>(std::min(text.size(), TextBufferSize));
  // Exactly the text's bytes on the heap, so that a read past them is caught.
  auto buffer = std::make_unique<uint8_t[]>(std::max<size_t>(length, 1));
  std::copy(text.begin(), text.begin() + length, buffer.get());
  Review.TextBuffer = buffer.get();
  Review.TextLength = length;
  PageText(Review.UiPalette, Review.TextBuffer, Review.TextLength);
  Review.TextBuffer = nullptr;
}

void PageFile(int32_t position, uint16_t size, const std::vector<uint8_t>& text) {
  test::TempDir dir;
  Require(test::WriteFileBytes(dir.Path + "/BASE.dat", text.data(), text.size()));
  Review.HostConfig = {test::MakeHostConfig(BoardGeneration::Classic, "", dir.Path + "/"),
                       BoardGeneration::Classic, dir.Path + "/"};
  const MessageBaseRecord base{test::MakeBaseRecord(BoardGeneration::Classic, "Base", "BASE")};
  test::HeaderSpec fields;
  fields.TextPosition = position;
  fields.TextSize = size;
  MessageHeader header{test::MakeHeader(fields)};
  Review.TextBuffer = static_cast<uint8_t*>(Allocate(TextBufferSize));
  ShowMessage(header, base);
  // No more than the header asks for, nor than the file holds from there.
  const size_t held = position > 0 && static_cast<size_t>(position) <= text.size() ? text.size() - (position - 1) : 0;
  Require(Review.TextLength <= std::min<size_t>(size, held));
  Release(Review.TextBuffer);
  Review.TextBuffer = nullptr;
}

}  // namespace
}  // namespace quor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quor;
  using namespace quor::fuzz;
  FuzzInput in{data, size};
  const uint8_t rows = static_cast<uint8_t>(MinRows + in.Byte() % RowChoices);
  const std::vector<uint8_t> palette = in.Take(10);
  const uint8_t flags = in.Byte();
  std::vector<uint8_t> script = in.Take(in.Byte() % MaxScript);
  // Two Escs end the paging whatever came before (a lone 0 takes the first).
  script.push_back(27);
  script.push_back(27);
  SetUp(rows, std::move(script), palette);
  if ((flags & FromTextFile) != 0) {
    const int32_t position = in.I32();
    const uint16_t textSize = in.U16();
    PageFile(position, textSize, in.Rest());
  } else {
    PageBuffer(in.Rest());
  }
  Require(!BreakTaken());
  Require(Toolkit.VideoMemory.size() == static_cast<size_t>(rows) * ScreenColumns * 2);
  Require(PanelUntouched());
  ToolkitRelease();
  return 0;
}
