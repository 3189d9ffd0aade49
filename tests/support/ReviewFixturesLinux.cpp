// What the review's tests share that needs POSIX: a second process, quor in
// a pseudo-terminal.
#include "support/ReviewFixturesLinux.h"

#include <errno.h>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs helper processes beside the tests: tools that run to their end, peers that work in the
// background, a forked child with fewer rights, and quor in a pseudo-terminal. A Peer talks over
// two pipes: Line reads what it says, and LetGo closes its input as the signal to go on. HoldLock
// and WaitForOffer hold the test back until the other process has reported or shown that it is
// ready, so that no case depends on timing by sleep.
extern char** environ;

namespace quor::test {

namespace {

// The pointers lead into the strings of `all`, which must stay alive and unchanged until the
// spawn; the closing null ends the list for the new program.
std::vector<char*> Argv(std::vector<std::string>& all) {
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  // waitpid with -1 would reap any child, so a pid that is not positive is skipped and the result
  // is 0. A process ended by a signal gives -1.
  if (pid > 0) waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RefusedUpdateErrno = EACCES;

int OpenRefusingUpdate(const char* path, int flags) {
  // The access mode is a field of its own within the flags, so it is masked out before comparing;
  // O_RDWR | O_CLOEXEC is refused too.
  if ((flags & O_ACCMODE) == O_RDWR) {
    errno = RefusedUpdateErrno;
    return -1;
  }
  return open(path, flags);
}

bool DropRights() {
  if (geteuid() != 0) return true;
  constexpr uid_t Nobody = 65534;
  // The user goes last: once it is changed, the process may no longer change its groups.
  return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0;
}

int AsUserWithoutRights(const std::function<int(std::string& said)>& body, std::string& said) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(pipeEnds[0]);
    // 127 is kept for this failure and reaches the caller as -1, so `body` must not return it.
    if (!DropRights()) _exit(127);
    std::string text;
    const int code = body(text);
    if (write(pipeEnds[1], text.data(), text.size()) < 0) _exit(126);
    // _exit skips the exit handlers and the stdio buffers inherited from the parent, which would
    // otherwise be run or written twice.
    _exit(code);
  }
  // While the parent holds this end open, the read loop below would never see the end of the pipe.
  close(pipeEnds[1]);
  said.clear();
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  // Reaped only after the pipe is drained: a child with more to say than the pipe holds would
  // block in write and not exit.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
  return WEXITSTATUS(status);
}

void OpenToEveryone(const std::string& dir) {
  nftw(dir.c_str(), [](const char* path, const struct stat* info, int, FTW*) {
    chmod(path, S_ISDIR(info->st_mode) ? 0755 : 0644);
    return 0;
  }, 16, FTW_PHYS);
}

int RunTool(const std::string& name, const std::vector<std::string>& args) {
  const std::string tool = ToolPath(name);
  std::vector<std::string> all = {tool};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(all);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  return ExitCodeOf(pid);
}

bool Peer::Start(const std::vector<std::string>& args) {
  std::vector<std::string> command = {ToolPath("BoardPeer")};
  command.insert(command.end(), args.begin(), args.end());
  return StartCommand(command);
}

bool Peer::StartCommand(std::vector<std::string> command) {
  int out[2];
  int in[2];
  // Not inherited by programs started later (quor itself): the peer must see
  // the end of its input when the test lets go.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates lose the close-on-exec flag, so the peer keeps its standard streams while the
  // pipe's own ends close.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  std::vector<char*> argv = Argv(command);
  int spawned = posix_spawnp(&Pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the peer's ends closed here, Line sees the end of the output once the peer exits.
  close(out[1]);
  close(in[0]);
  Output = out[0];
  Input = in[1];
  // The pipe ends are stored even after a failed spawn, so the destructor closes them; -1 keeps
  // Wait from waiting for a process that was not started.
  if (spawned != 0) Pid = -1;
  return spawned == 0;
}

// Reads byte by byte so that nothing after the newline is taken from the next call. At the end of
// the output it returns what it has, perhaps nothing.
std::string Peer::Line() {
  std::string line;
  char ch;
  while (read(Output, &ch, 1) == 1 && ch != '\n') line.push_back(ch);
  return line;
}

void Peer::LetGo() {
  if (Input >= 0) close(Input);
  Input = -1;
}

int Peer::Wait() {
  // A peer waiting for its input to close would not exit otherwise, and the wait would hang.
  LetGo();
  const int code = ExitCodeOf(Pid);
  Pid = -1;
  return code;
}

Peer::~Peer() {
  // The output stays open until the peer has ended, as it may still write a last line such as
  // "held 1".
  Wait();
  if (Output >= 0) close(Output);
}

testing::AssertionResult HoldLock(Peer& peer, const std::vector<std::string>& args) {
  if (!peer.Start(args)) return testing::AssertionFailure() << "the peer did not start";
  const std::string said = peer.Line();
  if (said != "locked") return testing::AssertionFailure() << "the peer said \"" << said << "\", not \"locked\"";
  return testing::AssertionSuccess();
}

PtyHandle StartQuor(const BoardPaths& paths, const PtyOptions& options) {
  return PtyStart({QuorBinary(), paths.BoardDir}, options);
}

testing::AssertionResult WaitForOffer(PtyProcess& p, const std::string& subject, int timeoutMs) {
  auto offered = [&subject](PtyProcess& q) {
    return PtyShows(q, subject) && PtyShows(q, "Select your choice");
  };
  return PtyWaitForKeyWait(p, offered, timeoutMs) << "\nwaited for the offer of \"" << subject << "\"";
}

void WriteReviewBoard(ReviewRun& run, const BoardSpec& layout) {
  run.Paths = WriteBoard(run.Dir.Path, layout);
  if (!run.Paths.HeaderFiles.empty()) run.Before = ReadFileBytes(run.Paths.HeaderFiles[0]);
}

testing::AssertionResult StartReview(ReviewRun& run, const BoardSpec& layout, const std::string& subject,
                                     const PtyOptions& options) {
  WriteReviewBoard(run, layout);
  run.Quor = StartQuor(run.Paths, options);
  return WaitForOffer(*run.Quor, subject);
}

}  // namespace quor::test
