// What the help and the hints say on Linux.
#include "platform/SystemWords.h"

namespace quor {

// Gives the program its Linux wording through one read-only table, filled on the first call and
// handed out by reference from then on. The Windows half defines the same function, so a program
// can link only one of the two.
const SystemWords& HostWords() {
  // Designated initialisers must keep the order in which the struct declares its fields, and a
  // field left out becomes an empty view. HelpBoardDir starts without an indent because it follows
  // the name on its line; its later lines carry their own twelve spaces.
  static const SystemWords words{
      .ExampleBoardDir = "/srv/dos/RG",
      .HostDirectory = "Linux directory",
      .HelpBoardDir =
          "the board's main directory, the one that holds RENEGADE.DAT: a\n"
          "            Linux path such as /srv/dos/RG, or a DOS path such as C:\\RG\\ on\n"
          "            a mapped drive\n",
      .HelpEnvironment =
          "  QUOR_DRIVE_C   the Linux directory of DOS drive C: (any letter A..Z), e.g.\n"
          "                 QUOR_DRIVE_C=/srv/dos; only for a drive that BOARDDIR's path\n"
          "                 doesn't tell\n"
          "  COMSPEC        the shell Alt-J runs, if it names a program here; else SHELL,\n"
          "  SHELL          else /bin/sh\n"
          "  TERM           the terminal: at least 80x24, with cursor addressing\n"
          "  LANG, LC_ALL, LC_CTYPE\n"
          "                 the locale: UTF-8 for the board's glyphs, else ASCII stand-ins\n",
      .HelpExitCodes =
          "  0    the review ended; --pending, --list: at least one message waits\n"
          "  1    --pending, --list: no message waits; the review: the system offers no\n"
          "       file locks, so nothing was written\n"
          "  255  usage, an option not understood, no terminal or one too small, Ctrl-C,\n"
          "       standard output that cannot be written\n"
          "  2, 3, 5, 33, 100, ...  a board file could not be read or updated: 2 not\n"
          "       found, 3 directory not found, 5 access denied, 33 locked by another\n"
          "       program, 100 a record too short\n",
      .HelpMore = "The manual page, quor(1), tells more.\n",
      .LineEnd = "\n",
  };
  // The table is static, so the reference stays good after the call.
  return words;
}

}  // namespace quor
