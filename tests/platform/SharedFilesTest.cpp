// Shared file access: the open modes, opens that never create or truncate,
// DOS results, and region locks against a real second process holding each
// kind of POSIX lock.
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

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"

extern char** environ;

namespace quor {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

struct FilesFixture : ::testing::Test {
  TempDir dir;
  std::string path;
  void SetUp() override {
    ResetFiles();
    path = dir.Path + "/GENERAL.HDR";
    WriteFileBytes(path, std::string(3 * 326, 'h'));
  }
};

TEST_F(FilesFixture, OpensNeverCreateTruncateOrExtend) {
  DosFile file;
  EXPECT_EQ(OpenFile(file, dir.Path + "/MISSING.HDR", 326, OpenFor::Update).Result, IoFileNotFound);
  EXPECT_FALSE(IsOpen(file));
  struct stat info {};
  EXPECT_NE(stat((dir.Path + "/MISSING.HDR").c_str(), &info), 0);

  // For update, over record 1: the length and the other records stay.
  ASSERT_EQ(OpenFile(file, path, 326, OpenFor::Update).Result, IoOk);
  std::vector<uint8_t> record(326, 'W');
  EXPECT_EQ(WriteBytesAt(file, 326, record.data(), record.size()).Result, IoOk);
  uint8_t byte = 0;
  size_t got = 0;
  EXPECT_EQ(ReadBytesAt(file, 326, &byte, 1, got).Result, IoOk);
  EXPECT_EQ(byte, 'W');
  CloseFile(file);
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 3u * 326u);
  EXPECT_EQ(bytes[325], 'h');
  EXPECT_EQ(bytes[326], 'W');
  EXPECT_EQ(bytes[652], 'h');

  // For reading: writing is refused, the file is unchanged.
  ASSERT_EQ(OpenFile(file, path, 326, OpenFor::Reading).Result, IoOk);
  EXPECT_NE(WriteBytesAt(file, 0, record.data(), 1).Result, IoOk);
  CloseFile(file);
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(FilesFixture, ResultsAreDosCodes) {
  mkdir((dir.Path + "/MSGS").c_str(), 0755);
  struct Row {
    const char* name;
    std::string path;
    uint16_t result;
    char drive;  // told with the failure
  };
  const Row rows[] = {
      {"missing file", dir.Path + "/NONE.HDR", IoFileNotFound, 0},
      {"missing directory", dir.Path + "/NODIR/GENERAL.HDR", IoPathNotFound, 0},
      {"a file on the way", path + "/X", IoPathNotFound, 0},
      {"a directory", dir.Path + "/MSGS", IoAccessDenied, 0},
      {"a drive not mapped", "Q:\\RG\\GENERAL.HDR", IoPathNotFound, 'Q'},
      {"found without case", dir.Path + "/general.hdr", IoOk, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DosFile file;
    const IoStatus status = OpenFile(file, r.path, 326, OpenFor::Reading);
    EXPECT_EQ(status.Result, r.result);
    EXPECT_EQ(status.Drive, r.drive);
    EXPECT_EQ(IsOpen(file), r.result == IoOk);
    if (IsOpen(file)) CloseFile(file);
  }
}

TEST_F(FilesFixture, APartialRecordIsNoRecord) {
  WriteFileBytes(path, std::string(326 + 100, 'h'));
  DosFile file;
  ASSERT_EQ(OpenFile(file, path, 326, OpenFor::Reading).Result, IoOk);
  std::vector<uint8_t> records(2 * 326);
  size_t got = 9;
  EXPECT_EQ(ReadRecordsAt(file, 0, records.data(), 2, got).Result, IoOk);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(ReadRecordsAt(file, 1, records.data(), 1, got).Result, IoOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(FileSizeRecords(file), 1);
  EXPECT_EQ(ReadRecordsAt(file, -1, records.data(), 1, got).Result, IoNegativeSeek);
  CloseFile(file);
}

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
