// The pseudo-terminal harness: a child on a pty, its output fed into a
// libvterm screen, the emulator's replies written back to the child.
#include "support/PtyScreen.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/Utf8.h"

extern char** environ;

namespace quor::test {

struct PtyProcess {
  pid_t Pid = -1;
  int Master = -1;
  int PidFd = -1;        // becomes readable when the child ends; -1 if unsupported
  bool Eof = false;      // the master reported EIO or end of file
  bool Exited = false;
  int ExitCode = -1;
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  bool CursorVisible = true;
  bool AltScreen = false;
  bool AltScreenSeen = false;
  int Rows = 0, Cols = 0;
  std::string Output;
  std::string Unfed;  // read, not yet given to the emulator
  // The program's count of waits when input last reached it in a key wait;
  // -1 when none is pending.
  long WaitsAtInput = -1;
  pid_t Job = -1;  // the job the child runs in the foreground (a shell's), once followed
};

namespace {

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// Replies to the terminal's queries (cursor position and the like).
void WriteToChild(const char* bytes, size_t len, void* user) {
  auto* p = static_cast<PtyProcess*>(user);
  while (len > 0 && p->Master >= 0) {
    ssize_t n = write(p->Master, bytes, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* p = static_cast<PtyProcess*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) p->CursorVisible = val->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) {
    p->AltScreen = val->boolean != 0;
    if (p->AltScreen) p->AltScreenSeen = true;
  }
  return 1;
}

const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, nullptr, SetTermProp, nullptr, nullptr, nullptr, nullptr,
};

void Reap(PtyProcess& p, bool block) {
  if (p.Exited || p.Pid < 0) return;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(p.Pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != p.Pid) return;
  p.Exited = true;
  p.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads what is there now, not yet into the emulator. False once the
// master is gone.
bool ReadAvailable(PtyProcess& p) {
  if (p.Master < 0 || p.Eof) return false;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(p.Master, buffer, sizeof buffer);
    if (n > 0) {
      p.Output.append(buffer, static_cast<size_t>(n));
      p.Unfed.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // EIO after the child (and every holder of the slave) is gone, or EOF.
    p.Eof = true;
    return false;
  }
}

// Feeds the emulator what was read. With a check, one control sequence at a
// time, stopping where the check holds, the rest kept for the next feed: a
// screen the very next bytes overwrite is still seen, and stays to be read.
bool Feed(PtyProcess& p, const ScreenCheck* check) {
  if (check != nullptr && (*check)(p)) return true;
  size_t at = 0;
  while (at < p.Unfed.size()) {
    size_t end = check == nullptr ? std::string::npos : p.Unfed.find('\x1b', at + 1);
    if (end == std::string::npos) end = p.Unfed.size();
    vterm_input_write(p.Vt, p.Unfed.data() + at, end - at);
    at = end;
    if (check != nullptr && (*check)(p)) {
      p.Unfed.erase(0, at);
      return true;
    }
  }
  p.Unfed.clear();
  if (p.Eof) vterm_screen_flush_damage(p.Screen);
  return false;
}

// Reads what is there now into the emulator. False once the master is gone.
bool Drain(PtyProcess& p) {
  const bool open = ReadAvailable(p);
  Feed(p, nullptr);
  return open;
}

// Waits up to waitMs for output (or the child's end) and reads it, not yet
// into the emulator. True when some output arrived.
bool Await(PtyProcess& p, int waitMs) {
  pollfd fds[2];
  int count = 0;
  if (p.Master >= 0 && !p.Eof) fds[count++] = {p.Master, POLLIN, 0};
  if (p.PidFd >= 0 && !p.Exited) fds[count++] = {p.PidFd, POLLIN, 0};
  if (count == 0) return false;
  int r = poll(fds, static_cast<nfds_t>(count), waitMs);
  if (r <= 0) return false;
  size_t before = p.Output.size();
  ReadAvailable(p);
  return p.Output.size() != before;
}

// The same, into the emulator.
bool Pump(PtyProcess& p, int waitMs) {
  const bool arrived = Await(p, waitMs);
  Feed(p, nullptr);
  return arrived;
}

int RemainingMs(uint64_t deadline) {
  uint64_t now = NowMs();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// How often the program has blocked so far (it counts each voluntary
// switch); -1 when it cannot be read.
long Waits(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const std::string field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
  }
  return -1;
}

// Whether the program is blocked reading the terminal with no time limit:
// poll() or ppoll() without one, or read() of standard input. The kernel
// shows the system call a blocked process is in, "running" otherwise.
bool BlockedForInput(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  unsigned long args[3] = {1, 1, 1};
  std::string text;
  if (!std::getline(in, text)) return false;
  if (std::sscanf(text.c_str(), "%ld %lx %lx %lx", &number, &args[0], &args[1], &args[2]) != 4) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return static_cast<int>(args[2]) < 0;
#endif
#ifdef SYS_ppoll
  if (number == SYS_ppoll) return args[2] == 0;
#endif
  return number == SYS_read && args[0] == 0;
}

// The program's count of waits while it waits for a key; -1 when it does not.
// The process whose waits tell: the child, or the job it runs.
pid_t Watched(const PtyProcess& p) {
  return p.Job > 0 ? p.Job : p.Pid;
}

long KeyWaitCount(const PtyProcess& p) {
  if (p.Pid <= 0 || p.Exited) return -1;
  const pid_t pid = Watched(p);
  // Counted on both sides of the look: the same count means one wait throughout.
  const long before = Waits(pid);
  if (before < 0 || !BlockedForInput(pid)) return -1;
  return Waits(pid) == before ? before : -1;
}

// Input is on its way: a program already in its key wait must wake for it.
void NoteInput(PtyProcess& p) {
  const long now = KeyWaitCount(p);
  // Still in the wait that earlier input found: it has yet to wake for both.
  if (p.WaitsAtInput >= 0 && now == p.WaitsAtInput) return;
  p.WaitsAtInput = now;
}

// The program's state changes without output: looked at again this often.
constexpr int RecheckMs = 5;

std::string Dump(PtyProcess& p) {
  return PtyRows(p, 1, p.Rows);
}

bool named(std::string_view entry, const std::vector<std::string>& names) {
  std::string_view name = entry.substr(0, entry.find('='));
  for (const auto& n : names) {
    if (n == name) return true;
  }
  return false;
}

std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::vector<std::string> env;
  auto replaced = [&](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    auto same = [&](std::string_view other) {
      return other.size() >= name.size() && other.substr(0, name.size()) == name &&
             (other.size() == name.size() || other[name.size()] == '=');
    };
    if (name == "LANG" || name == "LC_ALL" || name == "TERM" || name == "COLUMNS" || name == "LINES")
      return true;
    for (const auto& e : options.Env) {
      if (same(e)) return true;
    }
    for (const auto& u : options.Unset) {
      if (u == name) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!replaced(*e)) env.emplace_back(*e);
  }
  const bool langGiven = std::any_of(options.Env.begin(), options.Env.end(),
                                     [](const std::string& e) { return e.rfind("LANG=", 0) == 0; });
  if (!langGiven) env.emplace_back("LANG=C.UTF-8");
  env.push_back("TERM=" + options.Term);
  for (const auto& e : options.Env) {
    if (!named(e, options.Unset)) env.push_back(e);
  }
  return env;
}

// Where the test programs are built: the tools sit beside them, quor one
// level up. Used when the environment does not name them.
std::string TestProgramDir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string self(path, static_cast<size_t>(n));
  size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

void PtyDeleter::operator()(PtyProcess* p) const {
  if (p == nullptr) return;
  if (p->Pid > 0 && !p->Exited) {
    kill(p->Pid, SIGKILL);
    Reap(*p, true);
  }
  if (p->Master >= 0) close(p->Master);
  if (p->PidFd >= 0) close(p->PidFd);
  if (p->Vt != nullptr) vterm_free(p->Vt);
  delete p;
}

PtyHandle PtyStart(const std::vector<std::string>& argv, const PtyOptions& options) {
  PtyHandle handle(new PtyProcess);
  PtyProcess& p = *handle;
  p.Rows = options.Rows;
  p.Cols = options.Cols;

  p.Vt = vterm_new(p.Rows, p.Cols);
  vterm_set_utf8(p.Vt, 1);
  vterm_output_set_callback(p.Vt, WriteToChild, &p);
  p.Screen = vterm_obtain_screen(p.Vt);
  vterm_screen_set_callbacks(p.Screen, &ScreenCallbacks, &p);
  vterm_screen_enable_altscreen(p.Screen, 1);
  vterm_screen_reset(p.Screen, 1);

  // Everything the child needs is built before the fork.
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  if (args.empty()) return handle;

  winsize size{};
  size.ws_row = static_cast<unsigned short>(p.Rows);
  size.ws_col = static_cast<unsigned short>(p.Cols);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return handle;
  if (pid == 0) {
    if (!options.Cwd.empty() && chdir(options.Cwd.c_str()) != 0) _exit(126);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  p.Pid = pid;
  p.Master = master;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
#ifdef SYS_pidfd_open
  p.PidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
  return handle;
}

void PtySend(PtyProcess& p, std::string_view bytes) {
  NoteInput(p);
  WriteToChild(bytes.data(), bytes.size(), &p);
}

bool PtyShows(PtyProcess& p, std::string_view text) {
  for (int row = 1; row <= p.Rows; ++row) {
    if (PtyRowText(p, row).find(text) != std::string::npos) return true;
  }
  return false;
}

ScreenCheck RowHolds(int row, std::string text) {
  return [row, text = std::move(text)](PtyProcess& q) {
    return PtyRowText(q, row).find(text) != std::string::npos;
  };
}

testing::AssertionResult PtyWaitUntil(PtyProcess& p, const ScreenCheck& check, int timeoutMs) {
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  ReadAvailable(p);
  for (;;) {
    if (Feed(p, &check)) return testing::AssertionSuccess();
    const int left = RemainingMs(deadline);
    if (left == 0 || p.Master < 0 || p.Eof) {
      return testing::AssertionFailure() << "not seen within " << timeoutMs << " ms"
                                         << (left == 0 ? "" : " (the terminal closed)") << "; the screen:\n"
                                         << Dump(p);
    }
    Await(p, left);
  }
}

testing::AssertionResult PtyWaitForText(PtyProcess& p, std::string_view text, int timeoutMs) {
  return PtyWaitUntil(p, [text](PtyProcess& q) { return PtyShows(q, text); }, timeoutMs)
         << "\nlooked for \"" << text << "\"";
}

testing::AssertionResult PtyWaitForRow(PtyProcess& p, int row, std::string_view text, int timeoutMs) {
  return PtyWaitUntil(p, RowHolds(row, std::string(text)), timeoutMs)
         << "\nlooked for \"" << text << "\" on row " << row;
}

testing::AssertionResult PtyWaitForRows(PtyProcess& p, int firstRow, const std::vector<std::string>& rows,
                                        int timeoutMs) {
  auto same = [&](PtyProcess& q) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (PtyRowText(q, firstRow + static_cast<int>(i)) != rows[i]) return false;
    }
    return true;
  };
  testing::AssertionResult result = PtyWaitUntil(p, same, timeoutMs);
  if (result) return result;
  result << "expected from row " << firstRow << ":\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = firstRow + static_cast<int>(i);
    result << (PtyRowText(p, row) == rows[i] ? "  " : "* ") << rows[i] << "|\n";
  }
  return result;
}

testing::AssertionResult PtyWaitForKeyWait(PtyProcess& p, const ScreenCheck& check, int timeoutMs) {
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    const long waits = KeyWaitCount(p);
    const bool waiting = waits >= 0 && waits > p.WaitsAtInput;
    // Blocked, the program has written all it drew: read it in before looking.
    Drain(p);
    if (waiting && (!check || check(p))) {
      p.WaitsAtInput = -1;
      return testing::AssertionSuccess();
    }
    const int left = RemainingMs(deadline);
    Reap(p, false);
    if (left == 0 || p.Exited || p.Master < 0 || p.Eof) {
      std::ifstream syscall("/proc/" + std::to_string(Watched(p)) + "/syscall");
      std::string line;
      const bool shown = p.Exited || static_cast<bool>(std::getline(syscall, line));
      const char* why = p.Exited ? "the program ended"
                        : !shown ? "the kernel does not show what the program waits in (/proc/PID/syscall)"
                        : waiting ? "the program waited for a key but the screen was other"
                                  : "the program did not come to wait for a key";
      return testing::AssertionFailure() << "within " << timeoutMs << " ms, " << why << "; the screen:\n" << Dump(p);
    }
    Pump(p, std::min(left, RecheckMs));
  }
}

testing::AssertionResult PtyFollowJob(PtyProcess& p, int timeoutMs) {
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    // The terminal's foreground process group, led by the job.
    const pid_t group = p.Master >= 0 ? tcgetpgrp(p.Master) : -1;
    if (group > 0 && group != p.Pid) {
      p.Job = group;
      return testing::AssertionSuccess();
    }
    const int left = RemainingMs(deadline);
    if (left == 0 || p.Eof) return testing::AssertionFailure() << "no job in the foreground within " << timeoutMs << " ms";
    Pump(p, std::min(left, RecheckMs));
  }
}

pid_t PtyJobPid(const PtyProcess& p) {
  return Watched(p);
}

testing::AssertionResult PtyWaitStopped(PtyProcess& p, bool stopped, int timeoutMs) {
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    // The state follows the command name, which is in parentheses.
    std::ifstream in("/proc/" + std::to_string(Watched(p)) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    const char state = close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
    if ((state == 'T') == stopped) return testing::AssertionSuccess();
    const int left = RemainingMs(deadline);
    if (left == 0 || state == '?') {
      return testing::AssertionFailure() << "within " << timeoutMs << " ms the program was in state " << state
                                         << ", not " << (stopped ? "stopped" : "running") << "; the screen:\n"
                                         << Dump(p);
    }
    Pump(p, std::min(left, RecheckMs));
  }
}

bool PtyStaysInKeyWait(PtyProcess& p, int ms) {
  const uint64_t end = NowMs() + static_cast<uint64_t>(ms);
  Drain(p);
  const long waits = KeyWaitCount(p);
  const size_t sent = p.Output.size();
  if (waits < 0) return false;
  for (int left = ms; left > 0; left = RemainingMs(end)) {
    Pump(p, left);
    if (p.Output.size() != sent || p.Eof) return false;
  }
  return KeyWaitCount(p) == waits;
}

bool PtyWaitQuiet(PtyProcess& p, int quietMs, int timeoutMs) {
  uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  uint64_t quietSince = NowMs();
  Drain(p);
  for (;;) {
    uint64_t now = NowMs();
    if (now - quietSince >= static_cast<uint64_t>(quietMs)) return true;
    if (now >= deadline) return false;
    if (p.Master < 0 || p.Eof) return true;  // nothing more can come
    int wait = static_cast<int>(std::min<uint64_t>(deadline - now, quietSince + quietMs - now));
    if (Pump(p, wait)) quietSince = NowMs();
  }
}

int PtyWaitExit(PtyProcess& p, int timeoutMs) {
  uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    Drain(p);
    Reap(p, false);
    // The output is complete once the master reports EIO; a grandchild that
    // still holds the terminal does not keep us past the child's end.
    if (p.Exited && (p.Eof || p.Master < 0)) break;
    if (p.Exited) {
      Drain(p);
      break;
    }
    int left = RemainingMs(deadline);
    if (left == 0) {
      kill(p.Pid, SIGKILL);
      Reap(p, true);
      return -1;
    }
    bool canPoll = (p.Master >= 0 && !p.Eof) || p.PidFd >= 0;
    if (canPoll) {
      Pump(p, std::min(left, p.PidFd >= 0 ? left : 10));
    } else {
      // Neither the master nor a pidfd to wait on: check again shortly.
      timespec step{0, 2 * 1000 * 1000};
      nanosleep(&step, nullptr);
    }
  }
  return p.ExitCode;
}

void PtyHangUp(PtyProcess& p) {
  if (p.Master < 0) return;
  Drain(p);
  close(p.Master);
  p.Master = -1;
}

pid_t PtyPid(const PtyProcess& p) {
  return p.Pid;
}

VtCell PtyCell(PtyProcess& p, int col, int row) {
  VtCell out{0, -1, -1, false, false, false, false};
  if (col < 1 || col > p.Cols || row < 1 || row > p.Rows) return out;
  VTermScreenCell cell{};
  vterm_screen_get_cell(p.Screen, VTermPos{row - 1, col - 1}, &cell);
  out.Ch = cell.chars[0];
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) out.Fg = cell.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) out.Bg = cell.bg.indexed.idx;
  out.Bold = cell.attrs.bold;
  out.Blink = cell.attrs.blink;
  out.Underline = cell.attrs.underline != 0;
  out.Reverse = cell.attrs.reverse;
  return out;
}

std::string PtyRowText(PtyProcess& p, int row, int from, int to) {
  std::string out;
  for (int col = from; col <= (to == 0 ? p.Cols : to); ++col) {
    const char32_t c = PtyCell(p, col, row).Ch;
    AppendUtf8(out, c == 0 ? U' ' : c);
  }
  return out;
}

std::string PtyRows(PtyProcess& p, int from, int to) {
  std::string out;
  for (int row = from; row <= to; ++row) out += PtyRowText(p, row) + "\n";
  return out;
}

std::vector<VtCell> PtyCells(PtyProcess& p) {
  std::vector<VtCell> cells;
  for (int row = 1; row <= p.Rows; ++row) {
    for (int col = 1; col <= p.Cols; ++col) cells.push_back(PtyCell(p, col, row));
  }
  return cells;
}

int PtyCursorCol(PtyProcess& p) {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(p.Vt), &pos);
  return pos.col + 1;
}

int PtyCursorRow(PtyProcess& p) {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(p.Vt), &pos);
  return pos.row + 1;
}

bool PtyCursorVisible(PtyProcess& p) {
  return p.CursorVisible;
}

const std::string& PtyOutput(PtyProcess& p) {
  return p.Output;
}

void PtyResize(PtyProcess& p, int rows, int cols) {
  NoteInput(p);
  Feed(p, nullptr);  // what came before belongs to the old size
  p.Rows = rows;
  p.Cols = cols;
  vterm_set_size(p.Vt, rows, cols);
  if (p.Master < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(p.Master, TIOCSWINSZ, &size);
}

bool PtyAltScreenSeen(const PtyProcess& p) {
  return p.AltScreenSeen;
}

std::string QuorBinary() {
  const char* path = std::getenv("QUOR_BINARY");
  if (path != nullptr && *path != '\0') return path;
  return TestProgramDir() + "/../quor";
}

std::string ToolPath(std::string_view name) {
  const char* dir = std::getenv("QUOR_TOOLS");
  std::string out = dir != nullptr && *dir != '\0' ? dir : TestProgramDir();
  out += "/quor-";
  out += name;
  return out;
}

}  // namespace quor::test
