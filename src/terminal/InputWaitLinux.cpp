// The terminal's input: the break signals, the wait in ppoll(), and what
// arrived read from ncurses and handed to the key decoder.
#include "terminal/FrontEnd.h"

#include <curses.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <string>

#include "terminal/ConsoleState.h"
#include "terminal/KeyDecoderLinux.h"
#include "terminal/TerminalStateLinux.h"

namespace quor {

namespace {

// Set by the break signals' handler; the only state outside the aggregates.
volatile sig_atomic_t BreakSignal = 0;

// A look at the terminal costs about a microsecond.
constexpr uint64_t ScanKeyCheckMs = 2;

void OnBreakSignal(int) {
  BreakSignal = 1;
}

constexpr int BreakSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

enum class Wait : uint8_t { Input, Timeout, Interrupted, Gone };

// One wait in the operating system; `mask` is put in force while waiting, so
// that a signal blocked before the test cannot slip in before the wait.
Wait WaitForInput(int timeoutMs, const sigset_t* mask) {
  pollfd fd{.fd = Term.InFd, .events = POLLIN, .revents = 0};
  timespec limit{};
  const timespec* limitPtr = nullptr;
  if (timeoutMs >= 0) {
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    limitPtr = &limit;
  }
  const int ready = ppoll(&fd, 1, limitPtr, mask);
  if (ready < 0) return errno == EINTR ? Wait::Interrupted : Wait::Gone;
  if (ready == 0) return Wait::Timeout;
  if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wait::Gone;
  return Wait::Input;
}

// Everything ncurses can hand over now, without waiting. False when the
// terminal has gone: `afterInput` says poll() reported input, so that
// nothing read means the end of the input, not an empty queue.
bool ReadCodes(std::vector<int>& codes, bool afterInput) {
  errno = 0;
  int c = wgetch(Term.KeyPad);
  if (c == ERR) return !afterInput || errno == EINTR;
  while (c != ERR) {
    codes.push_back(c);
    c = wgetch(Term.KeyPad);
  }
  return true;
}

// Reads what arrived and decodes it into Console.Pending; a key still
// arriving gets a short look-ahead for its rest. True when a resize came.
bool TakeInput(bool afterInput) {
  std::vector<int> codes;
  if (!ReadCodes(codes, afterInput)) {
    Console.BreakPending = true;
    return false;
  }
  if (codes.empty()) return false;
  std::vector<KeyBinding> extended;
  if (NeedsTerminalBindings(codes)) extended = ExtendedKeyBindings();
  std::vector<uint8_t> bytes;
  bool resized = false;
  bool moreMayCome = true;
  while (!codes.empty()) {
    // The pad reads in keypad mode: ncurses waits out an ESC itself.
    const DecodedKeys done = DecodeKeys({codes, moreMayCome, Term.Utf8, extended, true}, bytes);
    resized = resized || done.Resized;
    codes.erase(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(done.Consumed));
    if (codes.empty()) break;
    const Wait more = WaitForInput(KeyLookAheadMs, nullptr);
    if (more == Wait::Gone) Console.BreakPending = true;
    const size_t before = codes.size();
    if (more == Wait::Input || more == Wait::Interrupted) ReadCodes(codes, false);
    if (codes.size() == before) moreMayCome = false;
  }
  Console.Pending.insert(Console.Pending.end(), bytes.begin(), bytes.end());
  if (resized) {
    Console.Columns = COLS;
    Console.Lines = LINES;
    Console.SizeChanged = true;
    // What the terminal shows is unknown now: the next present sends every
    // cell. Too small, the key wait shows a notice instead.
    Term.RepaintAll = true;
  }
  return resized;
}

}  // namespace

std::vector<KeyBinding> ExtendedKeyBindings() {
  std::vector<KeyBinding> bindings;
  for (const ModifiedKeyName& key : ModifiedKeyNames()) {
    const char* sequence = tigetstr(key.Name.c_str());
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
    const int code = key_defined(sequence);
    if (code > 0) bindings.push_back({code, key.Scan});
  }
  return bindings;
}

void InstallBreakSignals() {
  BreakSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a break must wake the wait at once.
  action.sa_flags = 0;
  for (int sig : BreakSignals) sigaction(sig, &action, nullptr);
}

bool TerminalPoll(int timeoutMs) {
  if (KeyOrBreak(BreakSignal != 0)) return true;
  if (!Term.Open || Term.KeyPad == nullptr) {
    // No terminal to read from: end as a break rather than wait for nothing.
    Console.BreakPending = true;
    return true;
  }
  if (timeoutMs == 0) {
    // The scan's test runs once per step of its walk over the headers and
    // often in waits: look at the terminal at most every 2 ms. A break signal is still seen at once (KeyOrBreak).
    if (!KeyCheckDue(ScanKeyCheckMs)) return false;
    const Wait w = WaitForInput(0, nullptr);
    if (w == Wait::Gone) Console.BreakPending = true;
    // Without input ncurses may still hold a resize it noticed meanwhile
    // (during a lock wait, say): the size must be known before the next
    // present, or the screen is drawn cut into the smaller terminal.
    TakeInput(w == Wait::Input);
    return KeyOrBreak(BreakSignal != 0);
  }
  // The break signals and SIGWINCH stay blocked from the last look until
  // ppoll() lets them in, so none arrives unseen just before the wait.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int sig : BreakSignals) sigaddset(&blocked, sig);
  sigaddset(&blocked, SIGWINCH);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  // What ncurses holds already, and a resize it noticed while no key was
  // awaited (during a shell, say): that wakes the key wait at once, so that
  // it answers the new size before a key.
  const bool resized = TakeInput(false);
  if (!KeyOrBreak(BreakSignal != 0) && !resized) {
    const Wait w = WaitForInput(timeoutMs, &previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (w == Wait::Gone) Console.BreakPending = true;
    if (!TakeBreak(BreakSignal != 0)) {
      if (w == Wait::Input) TakeInput(true);
      if (w == Wait::Interrupted) TakeInput(false);
    }
  } else {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  return KeyOrBreak(BreakSignal != 0);
}

uint64_t SystemClockMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

}  // namespace quor
