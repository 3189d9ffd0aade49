// String helpers.
#include "tui/Strings.h"

#include <algorithm>
#include <charconv>

namespace quor {

namespace {
// Builds and pads short byte strings for fixed-width screen fields, returning new strings except
// in PadCentre, which edits in place. Replicate turns a count of copies into a width for
// RepeatToWidth, and this limit keeps that width within a uint8_t.
constexpr size_t MaxString = 255;
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

std::string RepeatToWidth(std::string_view s, uint8_t width) {
  std::string result;
  // An empty pattern would never grow the result, and the loop below would not end.
  if (width == 0 || s.empty()) return result;
  result.reserve(width);
  while (result.size() + s.size() <= width) result.append(s);
  // The last copy may be partial: "ab" to width 5 gives "ababa".
  result.append(s.substr(0, width - result.size()));
  return result;
}

std::string Replicate(std::string_view s, uint8_t count) {
  s = s.substr(0, std::min<size_t>(s.size(), 80));
  // 80 characters taken 4 times make 320, held to 255: three whole copies and 15 characters more.
  size_t width = std::min(s.size() * count, MaxString);
  return RepeatToWidth(s, static_cast<uint8_t>(width));
}

void PadCentre(std::string& s, char fill, uint8_t width) {
  if (width == 0 || s.size() >= width) return;
  size_t pad = width - s.size();
  size_t right = pad / 2;
  // An odd space goes left: "abc" in width 6 gets two before and one after.
  size_t left = pad - right;
  s = std::string(left, fill) + s + std::string(right, fill);
}

// Text longer than the width comes back uncut by it.
std::string Centre(std::string_view s, uint8_t width) {
  std::string copy(s.substr(0, std::min(s.size(), MaxString)));
  PadCentre(copy, ' ', width);
  return copy;
}

std::string IntToStr(int32_t n) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  std::string result(digits, end);
  if (result.size() > 10) result.resize(10);
  return result;
}

// With room 8, a 12-character path keeps its last 5 after the dots.
std::string KeepEnd(std::string path, size_t room) {
  if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
  return path;
}

}  // namespace quor
