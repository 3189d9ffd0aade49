// Start-up environment detection, and the allocation policy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace quor {

// What start-up finds of the screen; the toolkit's set-up applies it.
struct EnvironmentRecord {
  bool Monochrome;  // no colours to be had, or none wanted (NO_COLOR)
  uint8_t ScreenRows;
};

struct PlatformState {
  // Allocations that may still succeed; negative for no limit. Lets a test
  // make a request fail as it would when memory is short.
  int64_t AllocationsLeft;
  // The shell the shell-out runs when neither COMSPEC nor SHELL can be run;
  // empty: the system's own. Lets a test have no shell at all.
  std::string LastResortShell;
  // Standard output and error (by StandardStream) have had their UTF-8
  // byte-order mark, where one is asked for.
  bool MarkWritten[2];
};

extern PlatformState Platform;

void ResetPlatform();
// Needs the console set up: its colours and rows are what is found.
EnvironmentRecord DetectEnvironment();

// The locale of the environment (LANG, LC_ALL, LC_*), taken before the
// terminal is set up. One whose name asks for UTF-8 but isn't installed
// still gets UTF-8 for the characters written: C.UTF-8.
void SetLocaleFromEnvironment();

// The allocation policy: a request that cannot be met yields null.
void* Allocate(size_t bytes);
void Release(void* block);

}  // namespace quor
