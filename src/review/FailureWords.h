// A failed step's cause in words, and what to do about a drive with no
// directory here.
#pragma once
#include <cstdint>
#include <string>

namespace quor {

// A failed file step's cause in words, as far as its I/O result and the
// system's error tell it.
std::string FailureReason(uint16_t ioResult, int sysError);
// What to do about a stored path whose drive has no host directory.
std::string UnmappedDriveText(char drive);

}  // namespace quor
