// A shell's job control, no more: runs its arguments as the foreground job,
// in a process group of its own, as an interactive shell does. When the job
// stops, it takes the terminal back with its own modes, writes a shell's
// notice and prompt, and on the line "fg" gives the terminal back and
// continues the job. Ends with the job's exit code (-1 on a signal: 255).
//   quor-JobShell PROGRAM ARGS...
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Say(const char* text) {
  for (size_t done = 0, size = std::strlen(text); done < size;) {
    const ssize_t n = write(STDOUT_FILENO, text + done, size - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string ReadLine() {
  std::string line;
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quor-JobShell PROGRAM ARGS...\n");
    return 2;
  }
  // A shell in the background of its own terminal is stopped by it; so
  // giving the terminal away would stop this one.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  termios own{};
  tcgetattr(STDIN_FILENO, &own);
  const pid_t job = fork();
  if (job < 0) return 2;
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    signal(SIGTTIN, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) return 2;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 255;
    if (!WIFSTOPPED(status)) continue;
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios jobModes{};
    tcgetattr(STDIN_FILENO, &jobModes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &own);
    Say("\r\n[1]+  Stopped\r\n$ ");
    while (ReadLine() != "fg") Say("$ ");
    // As a shell does: the job's modes back, the terminal its, then go on.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &jobModes);
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
  }
}
