// The floor of a start-up: a bare ncurses program. It takes the locale,
// opens the terminal, shows one screen of coloured text (about what the
// first offer's screen holds), waits for a key and leaves the terminal as
// it found it.
//   quor-floor-screen
#include <curses.h>
#include <locale.h>
#include <stdio.h>

int main() {
  setlocale(LC_ALL, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return 1;
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  for (short pair = 1; pair < 8; ++pair) init_pair(pair, pair, COLOR_BLACK);
  for (int row = 0; row < 24; ++row) {
    attrset(COLOR_PAIR(1 + row % 7) | (row % 2 == 0 ? A_BOLD : 0));
    mvprintw(row, 0, "Row %2d [ a field of the header panel ] %-30s", row + 1, "and its value, padded");
  }
  attrset(COLOR_PAIR(3) | A_BOLD);
  mvaddstr(24, 0, "Select your choice");
  refresh();
  getch();
  endwin();
  delscreen(screen);
  return 0;
}
