// The gathering of a frame: terminfo strings and the program's own bytes
// appended in memory, ncurses' output taken from a file in memory that
// stands in for the terminal while a frame is drawn, and one write of it all.
#include "terminal/TerminalWriteLinux.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/TerminalStateLinux.h"

#include <curses.h>
// <term.h> defines macros such as `lines` and `columns`: it comes last.
#include <term.h>

namespace quor {

namespace {

int PutByte(int c) {
  Term.Out.push_back(static_cast<char>(c));
  return c;
}

// The handlers that would have ncurses set the terminal's modes or ask its
// size (a stop, a resize) wait until ncurses writes to the terminal again.
sigset_t HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGWINCH);
  return held;
}

bool PointAt(int from, int to) {
  while (dup2(from, to) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// What ncurses wrote into the memory file, appended to the frame.
void TakeFrameFile() {
  const off_t size = lseek(Term.FrameFd, 0, SEEK_CUR);
  if (size <= 0) return;
  const size_t start = Term.Out.size();
  Term.Out.resize(start + static_cast<size_t>(size));
  size_t got = 0;
  while (got < static_cast<size_t>(size)) {
    const ssize_t n = pread(Term.FrameFd, Term.Out.data() + start + got, static_cast<size_t>(size) - got,
                            static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  Term.Out.resize(start + got);
  if (ftruncate(Term.FrameFd, 0) != 0) return;
  lseek(Term.FrameFd, 0, SEEK_SET);
}

}  // namespace

const char* Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

void SendCapability(const char* value) {
  if (value != nullptr && *value != '\0') tputs(value, 1, PutByte);
}

void WriteOut(std::string_view bytes) {
  Term.Out.append(bytes);
}

void WriteCursorPos(int col, int row) {
  const char* cup = Capability("cup");
  if (*cup == '\0') return;
  SendCapability(tiparm(cup, row - 1, col - 1));
}

void SendDefaultColours() {
  SendCapability(Capability("sgr0"));
  if (Term.Mode != ColourMode::Monochrome) SendCapability(Capability("op"));
}

void BeginCursesOutput() {
  // Without the memory file ncurses writes to the terminal itself, after
  // what was gathered before it; so it does back from a child, where its
  // next update sets the terminal's modes again.
  if (Term.FrameFd < 0 || isendwin()) {
    FlushOut();
    return;
  }
  const sigset_t held = HeldSignals();
  sigprocmask(SIG_BLOCK, &held, &Term.MaskBeforeGather);
  if (!PointAt(Term.FrameFd, Term.CursesFd)) {
    sigprocmask(SIG_SETMASK, &Term.MaskBeforeGather, nullptr);
    FlushOut();
    return;
  }
  Term.Gathering = true;
}

void EndCursesOutput() {
  if (!Term.Gathering) return;
  Term.Gathering = false;
  PointAt(Term.OutFd, Term.CursesFd);
  TakeFrameFile();
  sigprocmask(SIG_SETMASK, &Term.MaskBeforeGather, nullptr);
}

void FlushOut() {
  std::string_view bytes = Term.Out;
  while (!bytes.empty()) {
    const ssize_t n = write(Term.OutFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  Term.Out.clear();
}

std::string PrintableText(std::string_view text, int room) {
  std::string out;
  for (char c : text.substr(0, static_cast<size_t>(std::max(room, 0)))) {
    out.push_back(c >= 0x20 && c < 0x7F ? c : ' ');
  }
  return out;
}

int Clip(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

}  // namespace quor
