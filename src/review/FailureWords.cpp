// A failed step's cause in words, for the screens, row 8, standard error
// and the log alike.
#include "review/FailureWords.h"

#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "platform/SystemWords.h"
#include "tui/Strings.h"

namespace quor {

// The letter is used as given, with no change of case: 'D' names both "Drive D:" and QUOR_DRIVE_D.
std::string UnmappedDriveText(char drive) {
  const std::string letter(1, drive);
  return "Drive " + letter + ": is not mapped: set QUOR_DRIVE_" + letter + " to its " +
         std::string(HostWords().HostDirectory);
}

// The results listed in the switch win over any system error; the rest fall through to it.
std::string FailureReason(uint16_t ioResult, int sysError) {
  switch (ioResult) {
    case IoFileNotFound: return "not found";
    case IoPathNotFound:
    case IoInvalidDrive: return "directory not found";
    case IoLockViolation: return "locked by another program";
    case IoSharingViolation: return "in use by another program";
    case IoShortRead: return "record too short";
    case IoWriteFailed: return "nothing could be written";
    default: break;
  }
  // Tested before the general nonzero case, which would otherwise take this value too.
  if (sysError == NotRegularFileError) return "not a regular file";
  if (sysError != 0) return SystemErrorWords(sysError);
  // Kept out of the switch so that a nonzero system error is worded first.
  if (ioResult == IoAccessDenied) return "access denied";
  return "error " + IntToStr(ioResult);
}

}  // namespace quor
