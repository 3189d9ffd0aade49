// The floor of a start-up: a bare ncurses program. It takes the locale's
// character set, opens the terminal, shows one screen of about what the
// first offer's screen holds (some 4 KB to the terminal, a change of colour
// every few cells), waits for a key and leaves the terminal as it found it.
//   quor-floor-screen
#include <curses.h>
#include <locale.h>

int main() {
  setlocale(LC_CTYPE, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return 1;
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  for (short pair = 1; pair < 16; ++pair) init_pair(pair, pair % 8, pair < 8 ? COLOR_BLACK : COLOR_BLUE);
  // Two fields a row: a label, its brackets and a value, each in its own
  // colour, as the header panel and the menu have them.
  for (int row = 0; row < 24; ++row) {
    move(row, 0);
    for (int field = 0; field < 2; ++field) {
      const int pair = 1 + (row + field) % 15;
      attrset(COLOR_PAIR(pair) | ((row + field) % 2 == 0 ? A_BOLD : 0));
      addstr("Label");
      attrset(COLOR_PAIR(1 + (pair + 3) % 15));
      addstr("[");
      attrset(COLOR_PAIR(1 + (pair + 7) % 15) | A_BOLD);
      addstr("a value of the field");
      attrset(COLOR_PAIR(1 + (pair + 3) % 15));
      addstr("] ");
    }
  }
  attrset(COLOR_PAIR(3) | A_BOLD);
  mvaddstr(24, 0, "Select your choice");
  refresh();
  getch();
  endwin();
  delscreen(screen);
  return 0;
}
