// Standard output and error on Windows, as its tools write them: lines end
// in CR LF; a console takes UTF-16 through WriteConsoleW; a pipe or a file
// takes the text in the console's code page (with no console, the OEM code
// page), so that `type` shows the names right, or in UTF-8 after a
// byte-order mark when QUOR_UTF8 is set and not empty.
#include "platform/StandardStreams.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/Environment.h"
#include "platform/WideTextWindows.h"

namespace quor {

namespace {

std::wstring WithCrLf(std::string_view text) {
  const std::wstring wide = WideFromBytes(text);
  std::wstring lines;
  lines.reserve(wide.size() + wide.size() / 16);
  for (size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) lines.push_back(L'\r');
    lines.push_back(wide[i]);
  }
  return lines;
}

bool Utf8Asked() {
  const wchar_t* value = _wgetenv(L"QUOR_UTF8");
  return value != nullptr && *value != L'\0';
}

// The bytes for a pipe or a file.
std::string ForFile(StandardStream stream, const std::wstring& lines) {
  if (Utf8Asked()) {
    bool& marked = Platform.MarkWritten[stream == StandardStream::Out ? 0 : 1];
    std::string bytes = marked ? "" : "\xEF\xBB\xBF";
    marked = true;
    return bytes + Utf8FromWide(lines);
  }
  if (lines.empty()) return {};
  const UINT console = GetConsoleOutputCP();
  const UINT page = console != 0 ? console : GetOEMCP();
  const int n = WideCharToMultiByte(page, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return Utf8FromWide(lines);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(page, 0, lines.data(), static_cast<int>(lines.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

}  // namespace

bool PlainTextIsUtf8() {
  return true;
}

StreamWrite WriteStandardStream(StandardStream stream, std::string_view text) {
  HANDLE out = GetStdHandle(stream == StandardStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return StreamWrite::Failed;
  const std::wstring lines = WithCrLf(text);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    // The console takes UTF-16 whatever its code page.
    std::wstring_view rest = lines;
    while (!rest.empty()) {
      DWORD done = 0;
      if (!WriteConsoleW(out, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr) || done == 0) {
        return StreamWrite::Failed;
      }
      rest.remove_prefix(done);
    }
    return StreamWrite::Whole;
  }
  const std::string bytes = ForFile(stream, lines);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    DWORD done = 0;
    if (!WriteFile(out, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr)) {
      // A pipe whose reader went away: no signal on Windows, only the error
      // (wine gives "not connected" where Windows says "being closed").
      const DWORD error = GetLastError();
      const bool gone = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
      return gone ? StreamWrite::ReaderGone : StreamWrite::Failed;
    }
    if (done == 0) return StreamWrite::Failed;
    rest.remove_prefix(done);
  }
  return StreamWrite::Whole;
}

}  // namespace quor
