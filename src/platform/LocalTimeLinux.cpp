// The local calendar on Linux: the C library's, with the zone of TZ.
#include "platform/LocalTime.h"

#include <time.h>

namespace quor {

bool SysLocalFields(int64_t secondsSince1970, LocalFields& fields) {
  const time_t at = static_cast<time_t>(secondsSince1970);
  struct tm local {};
  if (localtime_r(&at, &local) == nullptr) return false;
  fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  return true;
}

}  // namespace quor
