// The wait for input on a real pseudo-terminal: what a terminal sends
// arrives decoded, the terminal's own bindings, breaks and a hang-up.
#include "terminal/FrontEnd.h"
#include "terminal/KeyDecoderLinux.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "terminal/Console.h"
#include "terminal/TerminalStateLinux.h"

namespace quor {
namespace {

// Files and a screen on one end of a pseudo-terminal; the test types into
// the other end.
struct PtyTerminal {
  // -1 and null mark what is not open, so the destructor can clean up after an Open that failed
  // halfway.
  int Master = -1, Slave = -1;
  FILE* In = nullptr;
  FILE* Out = nullptr;
  SCREEN* Screen = nullptr;

  bool Open() {
    if (openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) return false;
    // Each stream gets a descriptor of its own, so closing it leaves Slave to be closed
    // separately.
    In = fdopen(dup(Slave), "r");
    Out = fdopen(dup(Slave), "w");
    // A fixed terminal type makes the key sequences independent of the TERM the tests run under.
    Screen = newterm("xterm-256color", Out, In);
    if (Screen == nullptr) return false;
    set_escdelay(25);
    raw();
    noecho();
    nonl();
    // Keys are read through a pad because reading from one does not refresh the screen.
    WINDOW* pad = newpad(1, 1);
    keypad(pad, TRUE);
    meta(pad, TRUE);
    nodelay(pad, TRUE);
    // Term and Console are shared by the whole process; both start afresh here so that no key or
    // break is left over from an earlier case.
    Term = TerminalState{};
    Term.Screen = Screen;
    Term.KeyPad = pad;
    Term.InFd = fileno(In);
    Term.OutFd = fileno(Out);
    Term.Utf8 = true;
    Term.Open = true;
    Console = ConsoleState{};
    Console.Kind = ConsoleKind::Terminal;
    return true;
  }
  void Type(const std::string& bytes) const {
    // The assertion returns from Type alone; the calling test goes on.
    ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void HangUp() {
    close(Master);
    Master = -1;
  }
  ~PtyTerminal() {
    if (Term.KeyPad != nullptr) delwin(Term.KeyPad);
    Term = TerminalState{};
    // The screen ends before its streams close, since endwin still writes to Out.
    if (Screen != nullptr) {
      endwin();
      delscreen(Screen);
    }
    if (In != nullptr) fclose(In);
    if (Out != nullptr) fclose(Out);
    if (Slave >= 0) close(Slave);
    if (Master >= 0) close(Master);
  }
};

std::vector<uint8_t> PendingBytes() {
  return {Console.Pending.begin(), Console.Pending.end()};
}

// Long enough never to be reached while the code works.
constexpr int Bound = 5000;

TEST(TerminalPoll, TakesWhatATerminalSends) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<uint8_t> want;
  };
  // An extended key is expected as 0 and its scan code, so F1 is 0, 59. The two UTF-8 bytes of e
  // acute become the single code page 437 byte 130.
  const std::vector<Case> cases = {
      {"F1", "\x1bOP", {0, 59}},
      {"Up", "\x1b[A", {0, 72}},
      {"Ctrl-Left from the description", "\x1b[1;5D", {0, 115}},
      {"Alt-J as ESC j", "\x1bj", {0, 36}},
      {"Alt-J as 8-bit meta", "\xea", {0, 36}},
      {"a lone Esc", "\x1b", {27}},
      {"e acute", "\xc3\xa9", {130}},
      {"an unknown sequence", "\x1b[1;9D", {0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal t;
    ASSERT_TRUE(t.Open());
    t.Type(c.typed);
    // Everything typed arrives within the bound; a lone Esc after the look-ahead.
    while (PendingBytes().size() < c.want.size() && !Console.BreakPending) TerminalPoll(Bound);
    EXPECT_FALSE(Console.BreakPending);
    EXPECT_EQ(PendingBytes(), c.want);
  }
}

TEST(ExtendedKeyBindings, ComeFromTheTerminalsDescription) {
  PtyTerminal t;
  ASSERT_TRUE(t.Open());
  // ncurses numbers the keys of extended capabilities itself, above KEY_MAX, so the codes are
  // looked up by their sequence instead of being written down.
  const int ctrlLeft = key_defined("\x1b[1;5D");
  const int altUp = key_defined("\x1b[1;3A");
  ASSERT_GT(ctrlLeft, KEY_MAX);
  ASSERT_GT(altUp, KEY_MAX);
  bool sawCtrlLeft = false, sawAltUp = false;
  for (const KeyBinding& b : ExtendedKeyBindings()) {
    if (b.Code == ctrlLeft) sawCtrlLeft = b.Scan == 115;
    if (b.Code == altUp) sawAltUp = b.Scan == 152;
  }
  EXPECT_TRUE(sawCtrlLeft);
  EXPECT_TRUE(sawAltUp);
}

TEST(TerminalPoll, KeepsAKeyTheTestFound) {
  PtyTerminal t;
  ASSERT_TRUE(t.Open());
  t.Type("a");
  ASSERT_TRUE(TerminalPoll(Bound));
  // A poll finds the key without taking it; ConsoleReadKey below does that, and the last poll then
  // finds nothing.
  EXPECT_TRUE(TerminalPoll(0));
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_EQ(ConsoleReadKey(), 'a');
  EXPECT_FALSE(TerminalPoll(0));
}

TEST(TerminalPoll, EndsOnABreakOrTheTerminalGone) {
  {
    SCOPED_TRACE("SIGTERM");
    PtyTerminal t;
    ASSERT_TRUE(t.Open());
    InstallBreakSignals();
    // raise returns after the handler has run, so the break is already pending when the poll
    // starts. With -1 the poll has no time limit, and a missed break would hang the test.
    raise(SIGTERM);
    EXPECT_TRUE(TerminalPoll(-1));
    EXPECT_TRUE(Console.BreakPending);
    // The handler belongs to the process and would otherwise outlast this case.
    signal(SIGTERM, SIG_DFL);
  }
  {
    SCOPED_TRACE("SIGINT while the wait blocks");
    PtyTerminal t;
    ASSERT_TRUE(t.Open());
    InstallBreakSignals();
    const pid_t parent = getpid();
    // The signal may land before the poll blocks or during it; either way the poll has to end.
    const pid_t child = fork();
    if (child == 0) {
      kill(parent, SIGINT);
      // Leaves without running the destructor of the inherited terminal or any exit handlers.
      _exit(0);
    }
    EXPECT_TRUE(TerminalPoll(-1));
    EXPECT_TRUE(Console.BreakPending);
    waitpid(child, nullptr, 0);
    signal(SIGINT, SIG_DFL);
  }
  {
    SCOPED_TRACE("hang-up");
    PtyTerminal t;
    ASSERT_TRUE(t.Open());
    // With the master closed there is no input left to come: the poll must report a break and
    // leave no key behind.
    t.HangUp();
    EXPECT_TRUE(TerminalPoll(-1));
    EXPECT_TRUE(Console.BreakPending);
    EXPECT_TRUE(Console.Pending.empty());
  }
}

}  // namespace
}  // namespace quor
