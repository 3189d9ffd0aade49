// Standard output and error on Windows: a console takes UTF-16 through
// WriteConsoleW, a pipe or a file takes the bytes through WriteFile.
#include "platform/StandardStreams.h"

#include <windows.h>

#include <string>

#include "platform/WideTextWindows.h"

namespace quor {

StreamWrite WriteStandardStream(StandardStream stream, std::string_view text) {
  HANDLE out = GetStdHandle(stream == StandardStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return StreamWrite::Failed;
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    // The console takes UTF-16 whatever its code page.
    const std::wstring wide = WideFromBytes(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD done = 0;
      if (!WriteConsoleW(out, rest.data(), static_cast<DWORD>(rest.size()), &done, nullptr) || done == 0) {
        return StreamWrite::Failed;
      }
      rest.remove_prefix(done);
    }
    return StreamWrite::Whole;
  }
  while (!text.empty()) {
    DWORD done = 0;
    if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr)) {
      // A pipe whose reader went away: no signal on Windows, only the error
      // (wine gives "not connected" where Windows says "being closed").
      const DWORD error = GetLastError();
      const bool gone = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
      return gone ? StreamWrite::ReaderGone : StreamWrite::Failed;
    }
    if (done == 0) return StreamWrite::Failed;
    text.remove_prefix(done);
  }
  return StreamWrite::Whole;
}

}  // namespace quor
