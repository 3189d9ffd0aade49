// What the help and the hints say on Windows.
#include "platform/SystemWords.h"

namespace quor {

// Defines the same function as the Linux half, so a program links just one of the two.
const SystemWords& HostWords() {
  // The BOARDDIR text starts without an indent because it follows the name; its later line brings
  // its own spaces.
  static const SystemWords words{
      "C:\\RG",
      "Windows directory",
      "the board's main directory, the one that holds RENEGADE.DAT, such\n"
      "            as C:\\RG or \\\\server\\share\\RG\n",
      "  QUOR_DRIVE_C   the Windows directory of the board's drive C: (any letter\n"
      "                 A..Z), e.g. QUOR_DRIVE_C=D:\\dosbox, where an emulator keeps\n"
      "                 the board in a folder; only for a drive that BOARDDIR's path\n"
      "                 doesn't tell\n"
      "  COMSPEC        the shell Alt-J runs; else cmd.exe\n",
  };
  return words;
}

}  // namespace quor
