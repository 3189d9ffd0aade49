// What the help and the hints say on Linux.
#include "platform/SystemWords.h"

namespace quor {

// Hands out this system's wording as one constant table, built on the first call and shared by
// reference after that. Its views point into string literals, so a caller may keep them without
// copying the text.
const SystemWords& HostWords() {
  // Filled by position: the four fields share one type, so two swapped texts would still compile.
  static const SystemWords words{
      "/srv/dos/RG",
      "Linux directory",
      "the board's main directory, the one that holds RENEGADE.DAT: a\n"
      "            Linux path such as /srv/dos/RG, or a DOS path such as C:\\RG\\ on\n"
      "            a mapped drive\n",
      "  QUOR_DRIVE_C   the Linux directory of DOS drive C: (any letter A..Z), e.g.\n"
      "                 QUOR_DRIVE_C=/srv/dos; only for a drive that BOARDDIR's path\n"
      "                 doesn't tell\n"
      "  COMSPEC        the shell Alt-J runs, if it names a program here; else SHELL,\n"
      "  SHELL          else /bin/sh\n"
      "  TERM           the terminal: at least 80x24, with cursor addressing\n"
      "  LANG, LC_ALL, LC_CTYPE\n"
      "                 the locale: UTF-8 for the board's glyphs, else ASCII stand-ins\n",
  };
  return words;
}

}  // namespace quor
