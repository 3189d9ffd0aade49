// String helpers on byte strings of at most 255 characters (code page 437).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

bool IsDigit(char ch);
std::string RepeatToWidth(std::string_view s, uint8_t width);
std::string Replicate(std::string_view s, uint8_t count);
void PadCentre(std::string& s, char fill, uint8_t width);
std::string Centre(std::string_view s, uint8_t width);
std::string IntToStr(int32_t n);
// A path's end is what tells one file or directory from another: a path
// longer than `room` (at least 4) loses its start to "...".
std::string KeepEnd(std::string path, size_t room);

}  // namespace quor
