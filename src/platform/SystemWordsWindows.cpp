// What the help and the hints say on Windows.
#include "platform/SystemWords.h"

namespace quor {

// Answers with the Windows wording under the name the Linux half also uses, so callers need no
// system check of their own. The table is built once, even if two threads make the first call
// together, and is constant afterwards.
const SystemWords& HostWords() {
  // Backslashes are doubled in these literals: the example directory is five characters long, with
  // one backslash after the colon. The help texts break their lines with a bare line feed even
  // here; only LineEnd holds the two characters, carriage return and line feed.
  static const SystemWords words{
      .ExampleBoardDir = "C:\\RG",
      .HostDirectory = "Windows directory",
      .HelpBoardDir =
          "the board's main directory, the one that holds RENEGADE.DAT, such\n"
          "            as C:\\RG or \\\\server\\share\\RG\n",
      .HelpEnvironment =
          "  QUOR_DRIVE_C   the Windows directory of the board's drive C: (any letter\n"
          "                 A..Z), e.g. QUOR_DRIVE_C=D:\\dosbox, where an emulator keeps\n"
          "                 the board in a folder; only for a drive that BOARDDIR's path\n"
          "                 doesn't tell\n"
          "  COMSPEC        the shell Alt-J runs; else cmd.exe\n"
          "  QUOR_UTF8      set and not empty: --pending, --list and --help write UTF-8,\n"
          "                 after a byte-order mark, to a file or pipe; else the console's\n"
          "                 code page (the OEM code page with no console)\n",
      .HelpExitCodes =
          "  0    the review ended; --pending, --list: at least one message waits\n"
          "  1    --pending, --list: no message waits; the review: the system offers no\n"
          "       file locks, so nothing was written\n"
          "  255  usage, an option not understood, no console or one too small, Ctrl-C\n"
          "       or Ctrl-Break, the console closed, standard output that cannot be\n"
          "       written\n"
          "  141  standard output a pipe whose reader went away\n"
          "  2, 3, 5, 32, 33, 100, 101  a board file could not be read or updated: 2 not\n"
          "       found, 3 directory not found, 5 access denied, 32 in use by another\n"
          "       program, 33 locked by another program, 100 a record too short, 101\n"
          "       nothing could be written\n",
      .HelpMore = "README.md, beside quor.exe, tells more.\n",
      .LineEnd = "\r\n",
  };
  // A caller may keep a view taken from the table, since each points into a string literal that
  // lasts as long as the program.
  return words;
}

}  // namespace quor
