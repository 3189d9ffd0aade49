// The host system on Windows: FormatMessageW, GetFullPathNameW,
// FindFirstFileW, and WriteConsoleW or WriteFile for the standard streams.
#include "platform/HostSystem.h"

#include <windows.h>

#include "platform/DosPaths.h"
#include "platform/WideTextWindows.h"

namespace quor {

std::string SystemErrorText(int sysError) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the cast pointer. IGNORE_INSERTS leaves marks such as %1 as they are, since no
  // arguments are passed for them.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(sysError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words;
  if (n > 0 && text != nullptr) words = Utf8FromWide(std::wstring_view(text, n));
  // The buffer is the system's own allocation, so LocalFree releases it, and only after the words
  // were copied out.
  if (text != nullptr) LocalFree(text);
  // One line, without the sentence's full stop.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  // Reached when the system has no text for the number, or when trimming left nothing.
  if (words.empty()) words = "system error " + std::to_string(sysError);
  return words;
}

bool PlainAccessDenied(int sysError) {
  return sysError == 0 || sysError == ERROR_ACCESS_DENIED;
}

std::string CanonicalPath(const std::string& hostPath) {
  const std::wstring wide = WideHostPath(hostPath);
  // Asked with no buffer, the call returns the size needed with the terminating null; the second
  // call returns the length without it. So success means got < n, and a larger value means the
  // path has outgrown the buffer in between.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return {};
  full.resize(got);
  // The longer prefix is tested first, as the shorter one matches it too: \\?\UNC\host\share
  // becomes \\host\share, and \\?\C:\RG becomes C:\RG.
  if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) full = L"\\\\" + full.substr(8);
  else if (full.rfind(L"\\\\?\\", 0) == 0) full = full.substr(4);
  return Utf8FromWide(full);
}

bool AnyEntryMatches(const std::string& hostDir, std::string_view pattern) {
  std::string all = hostDir;
  if (all.empty() || (all.back() != '\\' && all.back() != '/')) all.push_back('\\');
  all.push_back('*');
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(WideHostPath(all).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    const std::string name = Utf8FromWide(entry.cFileName);
    // In a do-while, continue goes to the condition, so the next entry is still fetched.
    if (name == "." || name == "..") continue;
    if (MatchesDosPattern(pattern, name)) found = true;
  } while (!found && FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

bool WriteStandardStream(StandardStream stream, std::string_view text) {
  HANDLE out = GetStdHandle(stream == StandardStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle; a redirected stream gets the bytes
  // unconverted below.
  if (GetConsoleMode(out, &mode)) {
    // The console takes UTF-16 whatever its code page.
    std::wstring wide = WideFromBytes(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD done = 0;
      // Here done counts UTF-16 units, not bytes of text. A call that takes none counts as
      // failure, or the loop would never end.
      if (!WriteConsoleW(out, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr) || done == 0) return false;
      rest.remove_prefix(done);
    }
    return true;
  }
  while (!text.empty()) {
    DWORD done = 0;
    // A pipe whose reader went away fails here (ERROR_NO_DATA): no signal.
    if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) || done == 0) return false;
    text.remove_prefix(done);
  }
  return true;
}

}  // namespace quor
