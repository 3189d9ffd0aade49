// The few POSIX calls that the system-neutral tests and their board writer
// make, for the Windows build of those tests (force-included there).
#pragma once
#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

#include <random>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
  return _putenv_s(name, "");
}

// The template's Xs replaced in place and the directory made.
inline char* mkdtemp(char* pattern) {
  const size_t length = strlen(pattern);
  if (length < 6) return nullptr;
  static std::mt19937 random{std::random_device{}()};
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  _mkdir("/tmp");
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) pattern[i] = letters[random() % (sizeof letters - 1)];
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}

inline int QuorMkdir(const char* path, int) {
  return _mkdir(path);
}
#define mkdir(path, mode) QuorMkdir(path, mode)
