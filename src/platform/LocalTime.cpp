// The clock's reading and its local text, on any system.
#include "platform/LocalTime.h"

#include <chrono>
#include <cstdio>

namespace quor {

int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string LocalTimeText(int64_t secondsSince1970) {
  LocalFields at{};
  if (!SysLocalFields(secondsSince1970, at)) return "(no time)";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.Year, at.Month, at.Day, at.Hour, at.Minute,
                at.Second);
  return text;
}

}  // namespace quor
