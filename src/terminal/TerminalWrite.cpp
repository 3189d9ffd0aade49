// Straight writes to the terminal, on the terminal state's output descriptor.
#include "terminal/TerminalWrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/TerminalState.h"

#include <curses.h>
// <term.h> defines macros such as `lines` and `columns`: it comes last.
#include <term.h>

namespace quor {

namespace {

int PutByte(int c) {
  const char byte = static_cast<char>(c);
  WriteOut(std::string_view(&byte, 1));
  return c;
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

// Behind whatever ncurses has already flushed.
void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(Term.OutFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void WriteCursorPos(int col, int row) {
  const char* cup = Capability("cup");
  if (*cup == '\0') return;
  SendCapability(tiparm(cup, row - 1, col - 1));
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

void SendDefaultColours() {
  SendCapability(Capability("sgr0"));
  if (Term.Mode != ColourMode::Monochrome) SendCapability(Capability("op"));
}

}  // namespace quor
