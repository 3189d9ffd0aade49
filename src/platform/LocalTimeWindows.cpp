// The local calendar on Windows, through the system's own calls (there
// since Windows 2000), not the C library's newer time functions.
#include "platform/LocalTime.h"

#include <windows.h>

namespace quor {

namespace {

// FILETIME counts 100 ns from 1601.
constexpr int64_t SecondsFrom1601To1970 = 11644473600;

}  // namespace

bool SysLocalFields(int64_t secondsSince1970, LocalFields& fields) {
  const uint64_t ticks = static_cast<uint64_t>(secondsSince1970 + SecondsFrom1601To1970) * 10000000;
  const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  FILETIME local{};
  SYSTEMTIME at{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &at)) return false;
  fields = {at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute, at.wSecond};
  return true;
}

}  // namespace quor
