// The colour roles of the review's screens, fixed at start-up and handed
// to each view that draws with them.
#pragma once
#include <cstdint>

namespace quor {

struct UiPaletteRecord {
  uint8_t FrameLightColour;
  uint8_t FrameDarkColour;
  uint8_t BarBackground;
  uint8_t KeyColour;
  uint8_t KeyTextColour;
  uint8_t KeyDashColour;
  uint8_t LabelColour;
  uint8_t DimLabelColour;
  uint8_t TitleColour;
  uint8_t FlagLabelColour;
  uint8_t FieldFillChar;
  bool operator==(const UiPaletteRecord&) const = default;
};

}  // namespace quor
