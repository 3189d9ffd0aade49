// Shared file access on Linux against a real second process: a named pipe
// is no board file, and region locks meet each kind of POSIX lock.
#include "platform/SharedFiles.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/SharedFilesFixture.h"
#include "support/BoardWriter.h"
#include "support/PtyScreen.h"

extern char** environ;

namespace quor {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Opens in a child process, so that an open that never returns fails the
// test after five seconds instead of hanging it. The child's exit code is
// the I/O result; -1 when it had to be stopped.
int OpenResultWithin5s(const std::string& path, OpenFor access) {
  const pid_t child = fork();
  if (child < 0) return -2;
  if (child == 0) {
    DosFile file;
    _exit(OpenFile(file, path, 1, access).Result);
  }
  int status = 0;
  for (int waited = 0; waited < 5000; waited += 10) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    poll(nullptr, 0, 10);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

TEST_F(FilesFixture, ANamedPipeIsNoFileAndTheOpenReturnsAtOnce) {
  // Nobody writes into the pipe or reads from it: a plain open would wait
  // for a partner for ever, and a break would only restart it.
  const std::string pipePath = dir.Path + "/MBASES.DAT";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0644), 0);
  for (OpenFor access : {OpenFor::Reading, OpenFor::Update}) {
    SCOPED_TRACE(access == OpenFor::Reading ? "reading" : "update");
    EXPECT_EQ(OpenResultWithin5s(pipePath, access), IoAccessDenied);
  }
}

// The helper process of tools/HoldLock.cpp.
struct Holder {
  pid_t Pid = -1;
  int ToChild = -1;
  int FromChild = -1;
};

Holder StartHolder(const std::string& kind, const std::string& file, uint32_t offset, uint32_t length) {
  Holder holder;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return holder;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string tool = test::ToolPath("HoldLock");
  std::vector<std::string> args = {tool, kind, "hold", file, std::to_string(offset), std::to_string(length)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&holder.Pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) holder.Pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  holder.ToChild = in[1];
  holder.FromChild = out[0];
  return holder;
}

// Waits, at most five seconds, for the holder to say it holds its lock.
bool HolderLocked(const Holder& holder) {
  std::string said;
  while (said.find("locked\n") == std::string::npos) {
    pollfd p{holder.FromChild, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
    char buffer[64];
    ssize_t n = read(holder.FromChild, buffer, sizeof buffer);
    if (n <= 0) return false;
    said.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

int StopHolder(Holder& holder) {
  close(holder.ToChild);
  close(holder.FromChild);
  int status = 0;
  if (holder.Pid > 0) waitpid(holder.Pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the helper once in "try" mode: 0 when it got the lock, 1 when refused.
int TryLockFromOutside(const std::string& kind, const std::string& file, uint32_t offset, uint32_t length) {
  std::string tool = test::ToolPath("HoldLock");
  std::vector<std::string> args = {tool, kind, "try", file, std::to_string(offset), std::to_string(length)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FilesFixture, AnotherProcessesLockOfEitherKindIsAConflict) {
  for (const char* kind : {"ofd", "posix"}) {
    SCOPED_TRACE(kind);
    Holder holder = StartHolder(kind, path, 326, 326);
    ASSERT_GT(holder.Pid, 0);
    ASSERT_TRUE(HolderLocked(holder));

    DosFile file;
    ASSERT_EQ(OpenFile(file, path, 1, OpenFor::Update).Result, IoOk);
    EXPECT_EQ(LockRegion(file, LockOp, 326, 326).Result, IoLockViolation);
    EXPECT_EQ(LockRegion(file, LockOp, 326 + 325, 1).Result, IoLockViolation);  // the last byte
    EXPECT_TRUE(RegionLockedByOther(file, 326, 326));
    // The records beside it are free.
    EXPECT_EQ(LockRegion(file, LockOp, 0, 326).Result, IoOk);
    EXPECT_EQ(LockRegion(file, UnlockOp, 0, 326).Result, IoOk);
    EXPECT_EQ(LockRegion(file, LockOp, 652, 326).Result, IoOk);
    EXPECT_EQ(LockRegion(file, UnlockOp, 652, 326).Result, IoOk);

    EXPECT_EQ(StopHolder(holder), 0);
    EXPECT_FALSE(RegionLockedByOther(file, 326, 326));
    EXPECT_EQ(LockRegion(file, LockOp, 326, 326).Result, IoOk);
    EXPECT_EQ(LockRegion(file, UnlockOp, 326, 326).Result, IoOk);
    CloseFile(file);
  }
}

TEST_F(FilesFixture, OurLockHoldsOffBothKindsAndOutlivesAnotherDescriptorsClose) {
  DosFile writer, other;
  ASSERT_EQ(OpenFile(writer, path, 1, OpenFor::Update).Result, IoOk);
  ASSERT_EQ(LockRegion(writer, LockOp, 326, 326).Result, IoOk);
  // A second descriptor of the same file closed, as around a write-back:
  // a classic lock of this process would be gone now.
  ASSERT_EQ(OpenFile(other, path, 326, OpenFor::Reading).Result, IoOk);
  CloseFile(other);
  for (const char* kind : {"ofd", "posix"}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(TryLockFromOutside(kind, path, 326, 326), 1);
    EXPECT_EQ(TryLockFromOutside(kind, path, 0, 326), 0);
  }
  EXPECT_EQ(LockRegion(writer, UnlockOp, 326, 326).Result, IoOk);
  for (const char* kind : {"ofd", "posix"}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(TryLockFromOutside(kind, path, 326, 326), 0);
  }
  CloseFile(writer);
}

TEST_F(FilesFixture, AZeroLengthLockIsRefusedAndLocksNothing) {
  DosFile file;
  ASSERT_EQ(OpenFile(file, path, 1, OpenFor::Update).Result, IoOk);
  EXPECT_NE(LockRegion(file, LockOp, 0, 0).Result, IoOk);
  EXPECT_EQ(TryLockFromOutside("ofd", path, 0, 1 << 20), 0);
  CloseFile(file);
  EXPECT_EQ(LockRegion(file, LockOp, 0, 326).Result, IoInvalidHandle);
}

}  // namespace
}  // namespace quor
