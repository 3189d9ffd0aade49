// Text between the program's bytes and the UTF-16 of the Windows API: a
// path is taken as UTF-8 when it is valid UTF-8 (the command line, the
// environment), else as code page 437 (paths the DOS board stored).
#pragma once
#include <string>
#include <string_view>

namespace quor {

std::wstring WideFromBytes(std::string_view bytes);
std::string Utf8FromWide(std::wstring_view wide);
// The wide form of a host path for the file API: one too long for the
// classic limit gets the \\?\ prefix (the path is already normalised).
std::wstring WideHostPath(std::string_view hostPath);

}  // namespace quor
