// The host system on Linux: strerror, realpath, readdir and write(2), a
// reader gone away told by EPIPE and not by SIGPIPE.
#include "platform/HostSystem.h"

#include <dirent.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/DosPaths.h"

namespace quor {

std::string SystemErrorText(int sysError) {
  return strerror(sysError);
}

bool PlainAccessDenied(int sysError) {
  return sysError == 0 || sysError == EACCES || sysError == EPERM;
}

std::string CanonicalPath(const std::string& hostPath) {
  char* real = realpath(hostPath.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string path = real;
  free(real);
  return path;
}

bool AnyEntryMatches(const std::string& hostDir, std::string_view pattern) {
  DIR* listing = opendir(hostDir.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (MatchesDosPattern(pattern, name)) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}

bool WriteStandardStream(StandardStream stream, std::string_view text) {
  const int fd = stream == StandardStream::Out ? STDOUT_FILENO : STDERR_FILENO;
  // A reader that went away must not end the run by a signal, without a
  // word: the write fails with EPIPE instead, and the exit code says so.
  sigset_t brokenPipe, before;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
  bool whole = true;
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = false;
      if (n < 0 && errno == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now{};
        sigtimedwait(&brokenPipe, nullptr, &now);
      }
      break;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return whole;
}

}  // namespace quor
