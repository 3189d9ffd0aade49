// The shell-out: the prompt screen, the command interpreter run as a child
// with the terminal handed over, and the screen and cursor put back.
#include "platform/ShellOut.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/Environment.h"
#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

constexpr uint8_t HiddenCursor = 2;
constexpr uint8_t PromptCol = 1, PromptRow = 7;
// POSIX shells know "exit", not "EXIT".
constexpr ConsoleText PromptLines[] = {
    {1, 3, 15, "Shelled to the operating system."},
    {1, 4, 11, "Type in exit to return to the program."},
};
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

void ShellOut() {
  auto* image = static_cast<ScreenImage*>(Allocate(sizeof(ScreenImage)));
  if (image != nullptr) SaveScreen(*image);
  ClearScreen();
  const uint8_t cursorState = Toolkit.CursorState;
  CursorOn();
  for (const ConsoleText& line : PromptLines) WriteAt(line.Col, line.Row, line.Attr, line.Text);
  SetCursorPos(PromptCol, PromptRow);

  ConsoleShellBegin(PromptLines, PromptCol, PromptRow);
  const HeldSignals held = HoldInterrupts();
  const std::string comspec = EnvironmentValue("COMSPEC");
  SwapSpawn(comspec, "", 0);
  ReleaseInterrupts(held);
  ConsoleShellEnd();

  if (cursorState == HiddenCursor) CursorOff();
  if (image != nullptr) {
    RestoreScreen(*image);
    Release(image);
  }
}

uint16_t SwapSpawn(std::string_view programPath, std::string_view arguments, uint16_t environment) {
  // Only the program's own environment is ever passed on (`environment` 0).
  (void)environment;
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
