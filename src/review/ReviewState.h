// The review's shared state: the board's configuration, the colour roles,
// the text buffer, StopFlag and what ended the scan. One aggregate, zeroed
// at the start of every run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostdata/HostConfig.h"

namespace quor {

constexpr size_t TextBufferSize = 65520;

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
};

// The inspected file step that failed and so ended the scan.
struct ScanFailureRecord {
  uint16_t IoResult;   // 0: the scan did not fail
  bool Update;         // the failed step was part of a write-back
  std::string Path;    // the file's path as the program built it
};

struct ReviewState {
  std::vector<std::string> Args;  // the command-line arguments, program name excluded
  std::string BbsDir;
  HostConfigRecord HostConfig;
  ColourSchemeRecord ColourScheme;
  UiPaletteRecord UiPalette;
  uint8_t* TextBuffer;
  uint16_t TextLength;
  bool StopFlag;
  ScanFailureRecord Failure;
};

extern ReviewState Review;

void ResetReview();
// Takes the result of the inspected file step just made: a non-zero result
// sets StopFlag, and the first such failure is kept for the closing screen.
void CheckIo(uint16_t ioResult, std::string_view path = {}, bool update = false);

}  // namespace quor
