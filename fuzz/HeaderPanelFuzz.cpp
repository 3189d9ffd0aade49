// The header panel over arbitrary header and base records and caret palette,
// drawing into the headless cell array.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "hostdata/MessageStore.h"
#include "review/ReviewState.h"
#include "tui/Toolkit.h"
#include "view/HeaderPanel.h"

namespace quor::fuzz {
namespace {

constexpr uint8_t Rows = 25;
constexpr size_t PanelBytes = 6 * ScreenColumns * 2;  // rows 1 to 6

}  // namespace
}  // namespace quor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quor;
  using namespace quor::fuzz;
  FuzzInput in{data, size};
  ResetReview();
  ResetToolkit(Rows);
  Toolkit.FieldFillColour = 7;
  const std::vector<uint8_t> palette = in.Take(10);
  std::copy(palette.begin(), palette.end(), Toolkit.CaretPalette.begin());
  Review.UiPalette = {9, 0, 16, 11, 15, 1, 15, 7, 11, 7, 249};
  const int32_t n = in.I32();
  const int32_t m = in.I32();
  MessageHeader header{};
  const std::vector<uint8_t> headerBytes = in.Take(HeaderSize);
  std::copy(headerBytes.begin(), headerBytes.end(), header.Bytes.begin());
  const MessageBaseRecord base{in.Rest()};

  std::fill(Toolkit.VideoMemory.begin(), Toolkit.VideoMemory.end(), 0xA5);
  ShowHeaderFrame(Review.UiPalette);
  ShowHeaderFields(Review.UiPalette, header, base, n, m);
  // Values that run over their slots stay inside the panel: the text below it is kept.
  Require(Toolkit.VideoMemory.size() == static_cast<size_t>(Rows) * ScreenColumns * 2);
  Require(std::all_of(Toolkit.VideoMemory.begin() + PanelBytes, Toolkit.VideoMemory.end(),
                      [](uint8_t b) { return b == 0xA5; }));
  return 0;
}
