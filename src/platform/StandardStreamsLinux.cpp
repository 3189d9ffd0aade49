// Standard output and error on file descriptors 1 and 2.
#include "platform/StandardStreams.h"

#include <errno.h>
#include <langinfo.h>
#include <unistd.h>

#include <cstring>

#include "platform/Environment.h"

namespace quor {

bool PlainTextIsUtf8() {
  SetLocaleFromEnvironment();
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

StreamWrite WriteStandardStream(StandardStream stream, std::string_view text) {
  const int fd = stream == StandardStream::Out ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // SIGPIPE left at its default ends the process in write; where the
    // parent ignores it, the write says EPIPE instead.
    if (n < 0 && errno == EPIPE) return StreamWrite::ReaderGone;
    if (n <= 0) return StreamWrite::Failed;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return StreamWrite::Whole;
}

}  // namespace quor
