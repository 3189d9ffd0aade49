// The machine's clock as the sysop reads it: now, and a moment as the local
// date and time, for the lines a log gets. Each system's half turns seconds
// into the local calendar (LocalTimeLinux.cpp, LocalTimeWindows.cpp).
#pragma once
#include <cstdint>
#include <string>

namespace quor {

// Seconds since 1970, UTC.
int64_t SecondsNow();
// "YYYY-MM-DD HH:MM:SS" in the machine's time zone.
std::string LocalTimeText(int64_t secondsSince1970);

// The system's half: the local calendar's fields of a moment; false where
// the system can't tell them.
struct LocalFields {
  int Year, Month, Day, Hour, Minute, Second;
};
bool SysLocalFields(int64_t secondsSince1970, LocalFields& fields);

}  // namespace quor
