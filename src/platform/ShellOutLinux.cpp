// The shell-out's half on Linux: COMSPEC, SHELL, then /bin/sh, found on
// PATH and run through fork and exec, the program's interrupt handling held
// off meanwhile.
#include "platform/ShellOut.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/Environment.h"
#include "platform/ShellOutSystem.h"

namespace quor {

namespace {

constexpr uint16_t SpawnFailed = 255;
constexpr int ExecFailed = 127;
// Where no PATH is set, as the C library searches then.
constexpr std::string_view DefaultSearchPath = "/bin:/usr/bin";

// The terminal's interrupt and quit keys go to the interpreter alone while
// it runs; the program's own handling comes back afterwards.
struct HeldSignals {
  struct sigaction Interrupt, Quit;
};

HeldSignals HoldInterrupts() {
  HeldSignals held{};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &held.Interrupt);
  sigaction(SIGQUIT, &ignore, &held.Quit);
  return held;
}

void ReleaseInterrupts(const HeldSignals& held) {
  sigaction(SIGINT, &held.Interrupt, nullptr);
  sigaction(SIGQUIT, &held.Quit, nullptr);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// 0 when path is a file this user may run, else the error exec would give.
int ExecutableFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EACCES;
  return access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

}  // namespace

// What can be run here: a Linux path to a program, or a name found on PATH.
// A DOS path (C:\COMMAND.COM, left in COMSPEC from DOS habits or by an
// emulator) names nothing on this system.
std::string SysRunnableHere(const std::string& program, int& sysError) {
  const bool dosForm = program.find('\\') != std::string::npos ||
                       (program.size() >= 2 && program[1] == ':' && std::isalpha(static_cast<unsigned char>(program[0])));
  if (dosForm) {
    sysError = ENOENT;
    return {};
  }
  if (program.find('/') != std::string::npos) {
    sysError = ExecutableFile(program);
    return sysError == 0 ? program : std::string();
  }
  const char* searchPath = std::getenv("PATH");
  std::string_view dirs = searchPath != nullptr ? std::string_view(searchPath) : DefaultSearchPath;
  sysError = ENOENT;
  while (true) {
    const size_t end = std::min(dirs.find(':'), dirs.size());
    const std::string dir(dirs.substr(0, end).empty() ? "." : dirs.substr(0, end));
    const std::string candidate = dir + "/" + program;
    const int error = ExecutableFile(candidate);
    if (error == 0) return candidate;
    // A program found but not runnable says more than one found nowhere.
    if (error != ENOENT && error != ENOTDIR) sysError = error;
    if (end == dirs.size()) return {};
    dirs.remove_prefix(end + 1);
  }
}

namespace {

// In the child, before exec: the system's own signal handling. A failed
// exec is told to the parent through `report`, which the exec closes.
[[noreturn]] void RunChild(const std::string& program, const std::string& arguments, int report) {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char* argv[3] = {const_cast<char*>(program.c_str()), nullptr, nullptr};
  if (!arguments.empty()) argv[1] = const_cast<char*>(arguments.c_str());
  execv(program.c_str(), argv);
  const int error = errno;
  [[maybe_unused]] ssize_t told = write(report, &error, sizeof error);
  _exit(ExecFailed);
}

}  // namespace

std::vector<std::string> SysInterpreterCandidates() {
  // COMSPEC is normally unset on Linux; the user's own shell is then what
  // they expect, and the system's when even that can't be run.
  const std::string lastResort = Platform.LastResortShell.empty() ? "/bin/sh" : Platform.LastResortShell;
  return {EnvironmentValue("COMSPEC"), EnvironmentValue("SHELL"), lastResort};
}

SpawnResult SwapSpawn(std::string_view programPath, std::string_view arguments) {
  const std::string program(programPath);
  const std::string tail(arguments);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {.Started = false, .SysError = errno, .Status = SpawnFailed};
  const HeldSignals held = HoldInterrupts();
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    ReleaseInterrupts(held);
    return {.Started = false, .SysError = error, .Status = SpawnFailed};
  }
  if (child == 0) {
    close(report[0]);
    RunChild(program, tail, report[1]);
  }
  close(report[1]);
  // Nothing comes through the pipe when the exec succeeded.
  int childError = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  ReleaseInterrupts(held);
  if (got == static_cast<ssize_t>(sizeof childError)) return {.Started = false, .SysError = childError, .Status = SpawnFailed};
  return {.Started = true,
          .SysError = 0,
          .Status = WIFEXITED(status) ? static_cast<uint16_t>(WEXITSTATUS(status)) : SpawnFailed};
}

}  // namespace quor
