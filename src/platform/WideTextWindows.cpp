// UTF-8 and code page 437 to UTF-16 and back, through the system's UTF-8
// converter and the program's own code page table.
#include "platform/WideTextWindows.h"

#include <windows.h>

#include "platform/Cp437Text.h"

namespace quor {

namespace {

// Leaves room below MAX_PATH for a file name appended by the system.
constexpr size_t ClassicPathLimit = 240;

bool ToWide(std::string_view utf8, std::wstring& wide, DWORD flags) {
  wide.clear();
  if (utf8.empty()) return true;
  const int n = MultiByteToWideChar(CP_UTF8, flags, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, flags, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return true;
}

}  // namespace

std::wstring WideFromBytes(std::string_view bytes) {
  std::wstring wide;
  if (ToWide(bytes, wide, MB_ERR_INVALID_CHARS)) return wide;
  ToWide(Utf8FromCp437(bytes), wide, 0);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

std::wstring WideHostPath(std::string_view hostPath) {
  std::wstring wide = WideFromBytes(hostPath);
  if (wide.size() < ClassicPathLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // The prefix takes the path as it stands: made whole first, its
  // separators the system's own.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return wide;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace quor
