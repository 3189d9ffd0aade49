// The shell-out's child: the command interpreter found and run through
// fork and exec, the program's interrupt handling held off meanwhile.
#include "platform/ShellOut.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quor {

namespace {

constexpr int SpawnFailed = 255;
constexpr int ExecFailed = 127;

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

// In the child, before exec: the system's own signal handling.
[[noreturn]] void RunChild(const std::string& program, const std::string& arguments) {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char* argv[3] = {const_cast<char*>(program.c_str()), nullptr, nullptr};
  if (!arguments.empty()) argv[1] = const_cast<char*>(arguments.c_str());
  execvp(program.c_str(), argv);
  _exit(ExecFailed);
}

}  // namespace

uint16_t RunCommandInterpreter() {
  const HeldSignals held = HoldInterrupts();
  const uint16_t status = SwapSpawn(EnvironmentValue("COMSPEC"), "");
  ReleaseInterrupts(held);
  return status;
}

uint16_t SwapSpawn(std::string_view programPath, std::string_view arguments) {
  // No COMSPEC on this platform, as is usual: the user's own shell.
  std::string program(programPath);
  if (program.empty()) program = EnvironmentValue("SHELL");
  if (program.empty()) program = "/bin/sh";
  const std::string tail(arguments);

  const pid_t child = fork();
  if (child < 0) return SpawnFailed;
  if (child == 0) RunChild(program, tail);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return SpawnFailed;
  }
  if (WIFEXITED(status)) return static_cast<uint16_t>(WEXITSTATUS(status));
  return SpawnFailed;
}

}  // namespace quor
