// The real binary without a terminal, as cron or a login script runs it:
// standard input /dev/null, standard output and error pipes. --help,
// --version, --pending, --list and an option not understood.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/ReviewFixturesLinux.h"

extern char** environ;

namespace quor::test {
namespace {

struct Piped {
  int ExitCode = -1;  // -1: a signal, or the time ran out
  int Signal = 0;     // the signal that ended it, or 0
  std::string Out, Err;
};

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// Who reads standard output when it is a pipe.
enum class Reader {
  All,        // the test, to the end
  Gone,       // nobody: the reading end is closed before the start (`| true`)
  FirstLine,  // the test takes the first line and closes its end (`| head -1`),
              // the pipe shrunk so that more is still to be written then
};

// The smallest pipe the system makes.
constexpr int SmallPipeBytes = 4096;

// Reads standard output a byte at a time up to the first line's end, so
// that nothing more leaves the pipe, and closes it.
void TakeFirstLine(int fd, std::string& into, uint64_t deadline) {
  pollfd wait{fd, POLLIN, 0};
  char byte = 0;
  while (byte != '\n' && NowMs() < deadline) {
    if (poll(&wait, 1, static_cast<int>(deadline - NowMs())) <= 0) continue;
    if (read(fd, &byte, 1) != 1) break;
    into.push_back(byte);
  }
  close(fd);
}

// Runs quor until both pipes close, for at most timeoutMs; standard output
// goes to `outPath` instead of a pipe when one is given.
Piped RunPiped(const std::vector<std::string>& args, const char* outPath = nullptr, Reader reader = Reader::All,
               int timeoutMs = 10000) {
  Piped result;
  int out[2], err[2];
  if (pipe(out) != 0) return result;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  if (reader == Reader::FirstLine && fcntl(out[0], F_SETPIPE_SZ, SmallPipeBytes) != SmallPipeBytes) {
    ADD_FAILURE() << "the pipe cannot be made " << SmallPipeBytes << " bytes";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outPath != nullptr) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath, O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  if (reader == Reader::Gone) {
    close(out[0]);
    out[0] = -1;
  } else {
    posix_spawn_file_actions_addclose(&actions, out[0]);
  }
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<std::string> all = {QuorBinary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    if (out[0] >= 0) close(out[0]);
    close(err[0]);
    return result;
  }
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  if (reader == Reader::FirstLine) {
    TakeFirstLine(out[0], result.Out, deadline);
    out[0] = -1;
  }
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.Out, &result.Err};
  int open = out[0] >= 0 ? 2 : 1;
  while (open > 0 && NowMs() < deadline) {
    if (poll(fds, 2, static_cast<int>(deadline - NowMs())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  if (open > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (open == 0 && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (open == 0 && WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

TEST(CommandLineE2E, HelpAndVersionNeedNoTerminal) {
  Piped help = RunPiped({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out.rfind("Usage: quor [--pending | --list | --log[=FILE]] BOARDDIR\n", 0), 0u) << help.Out;
  EXPECT_EQ(help.Out.find('\x1b'), std::string::npos);
  EXPECT_EQ(help.Err, "");

  Piped version = RunPiped({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, "Quor 1.01\n");
  EXPECT_EQ(version.Err, "");

  Piped bad = RunPiped({"--verbose"});
  EXPECT_EQ(bad.ExitCode, 255);
  EXPECT_EQ(bad.Out, "");
  EXPECT_EQ(bad.Err, "quor: unknown option --verbose\nUsage: quor [--pending | --list | --log[=FILE]] BOARDDIR (--help tells more)\n");
}

TEST(CommandLineE2E, PendingAndListWithoutATerminalWriteNothing) {
  TempDir dir;
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  layout.Bases = {Base("|11General |15Chat", "GENERAL", {Header("a", 4), Header("b", 0), Header("caf\x82", 4)}),
                  Base("^3Quiet", "QUIET", {Header("d", 0)})};
  BoardPaths board = WriteBoard(dir.Path, layout);
  const auto headers = ReadFileBytes(board.HeaderFiles[0]);

  Piped waiting = RunPiped({"--pending", board.BoardDir});
  EXPECT_EQ(waiting.ExitCode, 0);
  EXPECT_EQ(waiting.Out, "2\tGeneral Chat\ntotal 2\n");
  EXPECT_EQ(waiting.Err, "");
  EXPECT_EQ(ReadFileBytes(board.HeaderFiles[0]), headers);

  // The board's letters in UTF-8, or as ASCII where the locale says so.
  const std::string list = "General Chat\t1\t3\t1970-01-01 00:00\tMara Quill\tAll\ta\n"
                           "General Chat\t3\t3\t1970-01-01 00:00\tMara Quill\tAll\tcaf";
  Piped listed = RunPiped({"--list", board.BoardDir});
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(listed.Out, list + "\xC3\xA9\ntotal 2\n");
  EXPECT_EQ(listed.Err, "");
  setenv("LC_ALL", "C", 1);
  Piped ascii = RunPiped({"--list", board.BoardDir});
  unsetenv("LC_ALL");
  EXPECT_EQ(ascii.ExitCode, 0);
  EXPECT_EQ(ascii.Out, list + "e\ntotal 2\n");
  EXPECT_EQ(ReadFileBytes(board.HeaderFiles[0]), headers);

  TempDir quietDir;
  BoardSpec quiet;
  quiet.Bases = {Base("Quiet", "QUIET", {Header("d", 0)})};
  const std::string quietBoard = WriteBoard(quietDir.Path, quiet).BoardDir;
  for (const char* option : {"--pending", "--list"}) {
    SCOPED_TRACE(option);
    Piped none = RunPiped({option, quietBoard});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(none.Out, "total 0\n");
    EXPECT_EQ(none.Err, "");
  }

  // A full disk: the count is lost, and so the run fails (a closed pipe
  // is no such failure: below).
  Piped lost = RunPiped({"--pending", board.BoardDir}, "/dev/full");
  EXPECT_EQ(lost.ExitCode, 255);
  EXPECT_EQ(lost.Err, "quor: unable to write to standard output\n");
  Piped missing = RunPiped({"--pending", dir.Path + "/nowhere"});
  EXPECT_EQ(missing.ExitCode, 255);
  EXPECT_EQ(missing.Out, "");
  EXPECT_EQ(missing.Err, "quor: No such directory: " + dir.Path + "/nowhere\n");
}

// As the shell expects of any tool in a pipe whose reader has gone: killed
// by SIGPIPE (or, where the parent ignores it, its code 141), and not a word
// on standard error.
TEST(CommandLineE2E, AReaderThatGoesAwayEndsItQuietly) {
  TempDir dir;
  BoardSpec small;
  small.Bases = {Base("General", "GENERAL", {Header("a", 4)})};
  const std::string smallBoard = WriteBoard(dir.Path + "/small", small).BoardDir;
  // More lines than the pipe holds, so that the first is read while the
  // rest still waits to be written.
  BoardSpec many;
  const std::string name(38, 'n');
  for (int i = 0; i < 400; ++i) many.Bases.push_back(Base(name, "B" + std::to_string(i), {Header("a", 4)}));
  const std::string manyBoard = WriteBoard(dir.Path + "/many", many).BoardDir;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Reader reader;
  };
  const Case cases[] = {
      {"--help into a reader that never reads", {"--help"}, Reader::Gone},
      {"--version into a reader that never reads", {"--version"}, Reader::Gone},
      {"--pending into a reader that never reads", {"--pending", smallBoard}, Reader::Gone},
      {"--list into a reader that never reads", {"--list", smallBoard}, Reader::Gone},
      {"--pending into a reader of its first line", {"--pending", manyBoard}, Reader::FirstLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Piped run = RunPiped(c.args, nullptr, c.reader);
    EXPECT_TRUE(run.Signal == SIGPIPE || run.ExitCode == 141) << "exit " << run.ExitCode << ", signal " << run.Signal;
    EXPECT_EQ(run.Err, "");
    if (c.reader == Reader::FirstLine) {
      EXPECT_EQ(run.Out, "1\t" + name + "\n");
    }
  }
}

}  // namespace
}  // namespace quor::test
