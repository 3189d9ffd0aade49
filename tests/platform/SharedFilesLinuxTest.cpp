// Shared file access with Linux's calls made to fail as signals, network
// file systems and failing disks make them: what is tried again, what is a
// failure, and what the failure carries.
#include "platform/SharedFilesLinux.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BoardWriter.h"

namespace quor {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

enum class Call : uint8_t { Open, Pread, Pwrite, Fdatasync, Close, Lock, Create, Write };

// One call made to fail `Times` times (-1: every time) with `Errno`, or to
// return 0 where it would move bytes.
struct Fault {
  Call Which;
  int Errno;  // 0: the call returns 0 instead
  int Times;
};
Fault Injected{};
int Failed = 0;

bool Hits(Call call) {
  if (Injected.Which != call || (Injected.Times >= 0 && Failed >= Injected.Times)) return false;
  ++Failed;
  errno = Injected.Errno;
  return true;
}

int FaultyOpen(const char* path, int flags) {
  return Hits(Call::Open) ? -1 : open(path, flags);
}
ssize_t FaultyPread(int fd, void* buffer, size_t count, off_t offset) {
  if (Hits(Call::Pread)) return Injected.Errno == 0 ? 0 : -1;
  return pread(fd, buffer, count, offset);
}
ssize_t FaultyPwrite(int fd, const void* data, size_t count, off_t offset) {
  if (Hits(Call::Pwrite)) return Injected.Errno == 0 ? 0 : -1;
  return pwrite(fd, data, count, offset);
}
int FaultySync(int fd) {
  return Hits(Call::Fdatasync) ? -1 : fdatasync(fd);
}
int FaultyClose(int fd) {
  // Linux lets go of the descriptor before it reports the error.
  const int result = close(fd);
  return Hits(Call::Close) ? -1 : result;
}
int FaultyLock(int fd, int command, struct flock* lock) {
  return Hits(Call::Lock) ? -1 : fcntl(fd, command, lock);
}
int FaultyCreate(const char* path, int flags, mode_t mode) {
  return Hits(Call::Create) ? -1 : open(path, flags, mode);
}
// Errno ShortWrite: the write takes half of what it is given.
constexpr int ShortWrite = -1;
ssize_t FaultyWrite(int fd, const void* data, size_t count) {
  if (Hits(Call::Write)) {
    if (Injected.Errno == ShortWrite) return write(fd, data, count / 2);
    return Injected.Errno == 0 ? 0 : -1;
  }
  return write(fd, data, count);
}
const FileSystemCalls FaultyCalls{.Open = FaultyOpen,
                                  .Pread = FaultyPread,
                                  .Pwrite = FaultyPwrite,
                                  .Fdatasync = FaultySync,
                                  .Close = FaultyClose,
                                  .Lock = FaultyLock,
                                  .Create = FaultyCreate,
                                  .Write = FaultyWrite};

// Each step of a write-back on a file of three records, the fault injected
// into one call: how the step ends, and what the file holds afterwards.
TEST(SharedFilesLinux, InterruptedEmptyAndFailingCalls) {
  struct Case {
    const char* Name;
    Fault Injects;
    uint16_t Result;  // of the step that meets the fault
    int SysError;
    bool Written;  // record 1's first byte holds 'W' afterwards
  };
  const Case cases[] = {
      {"an open interrupted", {Call::Open, EINTR, 3}, IoOk, 0, true},
      {"a read interrupted", {Call::Pread, EINTR, 3}, IoOk, 0, true},
      {"a write interrupted", {Call::Pwrite, EINTR, 3}, IoOk, 0, true},
      {"a sync interrupted", {Call::Fdatasync, EINTR, 3}, IoOk, 0, true},
      {"a lock interrupted", {Call::Lock, EINTR, 3}, IoOk, 0, true},
      {"a close interrupted: the descriptor is gone, nothing lost", {Call::Close, EINTR, 1}, IoOk, 0, true},
      {"a write that takes nothing, every time", {Call::Pwrite, 0, -1}, IoWriteFailed, 0, false},
      {"a signal that never lets the write through", {Call::Pwrite, EINTR, -1}, IoAccessDenied, EINTR, false},
      {"an open refused", {Call::Open, EACCES, 1}, IoAccessDenied, EACCES, false},
      {"a read-only file system", {Call::Open, EROFS, 1}, IoAccessDenied, EROFS, false},
      {"a read that fails", {Call::Pread, EIO, 1}, IoAccessDenied, EIO, false},
      {"a write that fails", {Call::Pwrite, EIO, 1}, IoAccessDenied, EIO, false},
      {"a sync that fails", {Call::Fdatasync, EIO, 1}, IoAccessDenied, EIO, true},
      {"no locks at all", {Call::Lock, ENOLCK, 1}, IoInvalidFunction, ENOLCK, false},
      {"a close that fails", {Call::Close, EIO, 1}, IoAccessDenied, EIO, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string path = dir.Path + "/ONE.HDR";
    ASSERT_TRUE(WriteFileBytes(path, std::string(3 * 326, 'h')));
    ResetFiles();
    Files.Calls = &FaultyCalls;
    Injected = c.Injects;
    Failed = 0;

    // The first step that does not succeed is the one that met the fault.
    DosFile file;
    IoStatus status = OpenFile(file, path, 1, OpenFor::Update);
    uint8_t record[326] = {};
    size_t got = 0;
    const uint8_t byte = 'W';
    if (status.Result == IoOk) status = LockRegion(file, LockOp, 326, 326);
    if (status.Result == IoOk) status = ReadBytesAt(file, 326, record, sizeof record, got);
    if (status.Result == IoOk) status = WriteBytesAt(file, 326, &byte, 1);
    if (status.Result == IoOk) status = SyncFile(file);
    if (status.Result == IoOk) status = LockRegion(file, UnlockOp, 326, 326);
    if (status.Result == IoOk) status = CloseFile(file);
    if (IsOpen(file)) CloseFile(file);
    Files.Calls = nullptr;

    EXPECT_EQ(status.Result, c.Result);
    EXPECT_EQ(status.SysError, c.SysError);
    EXPECT_EQ(ReadFileBytes(path).at(326), c.Written ? 'W' : 'h');
  }
}

// The paths the open was asked for, and what a test has happen just before.
std::vector<std::string> Opened;
void (*BeforeOpen)(const char* path) = nullptr;

int SpyOpen(const char* path, int flags) {
  Opened.emplace_back(path);
  if (BeforeOpen != nullptr) BeforeOpen(path);
  return open(path, flags);
}
int PlainLock(int fd, int command, struct flock* lock) {
  return fcntl(fd, command, lock);
}
const FileSystemCalls SpyCalls{.Open = SpyOpen,
                               .Pread = pread,
                               .Pwrite = pwrite,
                               .Fdatasync = fdatasync,
                               .Close = close,
                               .Lock = PlainLock,
                               .Create = LinuxFileCalls().Create,
                               .Write = write};

// Only a regular file is opened: a named pipe would have the open wait for a
// partner, a device's open may act on its own; neither is opened at all,
// whether the name is found in its own case or in another (the directory's
// listing read, then kept).
TEST(SharedFilesLinux, OnlyARegularFileIsOpened) {
  TempDir dir;
  const std::string file = dir.Path + "/ONE.HDR";
  ASSERT_TRUE(WriteFileBytes(file, std::string(326, 'h')));
  ASSERT_TRUE(WriteFileBytes(dir.Path + "/two.hdr", std::string(326, 'h')));
  ASSERT_EQ(symlink(file.c_str(), (dir.Path + "/LINKED.HDR").c_str()), 0);
  ASSERT_EQ(mkfifo((dir.Path + "/PIPE.HDR").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir.Path + "/pipe2.hdr").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", (dir.Path + "/DEVICE.HDR").c_str()), 0);
  ASSERT_EQ(mkdir((dir.Path + "/DIR.HDR").c_str(), 0755), 0);
  struct Case {
    const char* Name;
    uint16_t Result;
  };
  const Case cases[] = {
      {"ONE.HDR", IoOk},
      {"TWO.HDR", IoOk},
      {"LINKED.HDR", IoOk},
      {"PIPE.HDR", IoAccessDenied},
      {"PIPE2.HDR", IoAccessDenied},
      {"DEVICE.HDR", IoAccessDenied},
      {"DIR.HDR", IoAccessDenied},
  };
  for (OpenFor access : {OpenFor::Reading, OpenFor::Update}) {
    for (const Case& c : cases) {
      ResetFiles();
      Files.Calls = &SpyCalls;
      for (const char* look : {"first", "again"}) {
        SCOPED_TRACE(std::string(c.Name) + (access == OpenFor::Reading ? ", reading, " : ", update, ") + look);
        Opened.clear();
        DosFile opened;
        EXPECT_EQ(OpenFile(opened, dir.Path + "/" + c.Name, 326, access).Result, c.Result);
        if (IsOpen(opened)) CloseFile(opened);
        EXPECT_EQ(Opened.size(), c.Result == IoOk ? 1u : 0u);
      }
      Files.Calls = nullptr;
    }
  }
}

void PipeRenamedOver(const char* path) {
  const std::string pipe = std::string(path) + ".PIPE";
  if (mkfifo(pipe.c_str(), 0644) == 0) rename(pipe.c_str(), path);
}

// The lookup saw a regular file, and a named pipe took its place before the
// open: the open still returns at once, and the pipe is no board file. In a
// child process, so that an open that waits fails the test instead of
// hanging it.
TEST(SharedFilesLinux, APipeRenamedOverTheFileAfterTheLookIsRefusedAtOnce) {
  TempDir dir;
  const std::string file = dir.Path + "/ONE.HDR";
  ASSERT_TRUE(WriteFileBytes(file, std::string(326, 'h')));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ResetFiles();
    Files.Calls = &SpyCalls;
    BeforeOpen = PipeRenamedOver;
    DosFile opened;
    _exit(OpenFile(opened, file, 326, OpenFor::Reading).Result);
  }
  int status = -1;
  for (int waited = 0; waited < 5000 && waitpid(child, &status, WNOHANG) != child; waited += 10) {
    poll(nullptr, 0, 10);
  }
  if (!WIFEXITED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the open waited";
  }
  EXPECT_EQ(WEXITSTATUS(status), IoAccessDenied);
}

// AppendToFile in a child process, so that an open or a write that waits
// fails the test instead of hanging it; its outcome, or Result 999 when it
// waited past 5 s.
IoStatus AppendInChild(const std::string& path, std::string_view bytes, AppendRule rule) {
  int ends[2];
  if (pipe(ends) != 0) return {999, errno, 0};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const IoStatus status = AppendToFile(path, bytes, rule);
    _exit(write(ends[1], &status, sizeof status) == sizeof status ? 0 : 1);
  }
  close(ends[1]);
  IoStatus status{999, 0, 0};
  pollfd told{ends[0], POLLIN, 0};
  if (poll(&told, 1, 5000) == 1 && read(ends[0], &status, sizeof status) != sizeof status) status = {999, 0, 0};
  close(ends[0]);
  if (status.Result == 999) kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return status;
}

// A log's append through failing calls: tried again, written whole, or a
// failure with its cause; a failure at the close (as a network file system
// tells a write lost) is one too.
TEST(SharedFilesLinux, AppendsLandWholeOrFailWithTheirCause) {
  struct Case {
    const char* Name;
    Fault Injects;
    uint16_t Result;
    int SysError;
    const char* Log;  // afterwards
  };
  const Case cases[] = {
      {"the open interrupted", {Call::Create, EINTR, 3}, IoOk, 0, "one\r\nline\r\n"},
      {"the write interrupted", {Call::Write, EINTR, 3}, IoOk, 0, "one\r\nline\r\n"},
      {"a write that takes half, then the rest", {Call::Write, ShortWrite, 1}, IoOk, 0, "one\r\nline\r\n"},
      {"a write that takes nothing", {Call::Write, 0, -1}, IoWriteFailed, 0, "one\r\n"},
      {"a full disk", {Call::Write, ENOSPC, 1}, IoAccessDenied, ENOSPC, "one\r\n"},
      {"a read-only file system", {Call::Create, EROFS, 1}, IoAccessDenied, EROFS, "one\r\n"},
      {"a close that fails", {Call::Close, EIO, 1}, IoAccessDenied, EIO, "one\r\nline\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string path = dir.Path + "/SYSOP.LOG";
    ASSERT_TRUE(WriteFileBytes(path, std::string("one\r\n")));
    ResetFiles();
    Files.Calls = &FaultyCalls;
    Injected = c.Injects;
    Failed = 0;
    const IoStatus status = AppendToFile(path, "line\r\n", AppendRule::OwnFile);
    Files.Calls = nullptr;
    EXPECT_EQ(status.Result, c.Result);
    EXPECT_EQ(status.SysError, c.SysError);
    const std::vector<uint8_t> log = ReadFileBytes(path);
    EXPECT_EQ(std::string(log.begin(), log.end()), c.Log);
  }
}

// What stands at a log's path: the board's own log is appended to only
// where it is a regular file of its own (a link planted there would have
// the board's text appended to whatever it names), made where it is
// missing; a file the operator names is followed through a link. Nothing
// waits for a pipe's reader.
TEST(SharedFilesLinux, OnlyAFileOfItsOwnIsTheBoardsLog) {
  struct Case {
    const char* Name;
    void (*Make)(const std::string& log, const std::string& other);
    AppendRule Rule;
    uint16_t Result;
    int SysError;
    const char* Log;    // the log's bytes afterwards, or null: none may be read there
    const char* Other;  // the other file's afterwards, or null: it must not be there
  };
  const auto none = [](const std::string&, const std::string&) {};
  const auto link = [](const std::string& log, const std::string& other) {
    WriteFileBytes(other, std::string("other\n"));
    symlink(other.c_str(), log.c_str());
  };
  const Case cases[] = {
      {"missing: made", none, AppendRule::OwnFile, IoOk, 0, "line\r\n", nullptr},
      {"a link to another file", link, AppendRule::OwnFile, IoAccessDenied, SymbolicLinkError, nullptr, "other\n"},
      {"a link to a file not there yet",
       [](const std::string& log, const std::string& other) { symlink(other.c_str(), log.c_str()); },
       AppendRule::OwnFile, IoAccessDenied, SymbolicLinkError, nullptr, nullptr},
      {"another name of another file",
       [](const std::string& log, const std::string& other) {
         WriteFileBytes(other, std::string("other\n"));
         ::link(other.c_str(), log.c_str());
       },
       AppendRule::OwnFile, IoAccessDenied, OtherNamesError, "other\n", "other\n"},
      {"a named pipe with no reader",
       [](const std::string& log, const std::string&) { mkfifo(log.c_str(), 0644); }, AppendRule::OwnFile,
       IoAccessDenied, NotRegularFileError, nullptr, nullptr},
      {"a named pipe with a reader",
       [](const std::string& log, const std::string&) {
         mkfifo(log.c_str(), 0644);
         open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // held to the test's end
       },
       AppendRule::OwnFile, IoAccessDenied, NotRegularFileError, nullptr, nullptr},
      {"a directory", [](const std::string& log, const std::string&) { mkdir(log.c_str(), 0755); },
       AppendRule::OwnFile, IoAccessDenied, EISDIR, nullptr, nullptr},
      {"a file named through a link: followed", link, AppendRule::NamedFile, IoOk, 0, "other\nline\r\n",
       "other\nline\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string log = dir.Path + "/SYSOP.LOG";
    const std::string other = dir.Path + "/elsewhere";
    c.Make(log, other);
    ResetFiles();
    const IoStatus status = AppendInChild(log, "line\r\n", c.Rule);
    EXPECT_EQ(status.Result, c.Result);
    EXPECT_EQ(status.SysError, c.SysError);
    if (c.Log != nullptr) {
      const std::vector<uint8_t> bytes = ReadFileBytes(log);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.Log);
    }
    struct stat info {};
    if (c.Other == nullptr) {
      EXPECT_NE(stat(other.c_str(), &info), 0) << "made through the link";
    } else {
      const std::vector<uint8_t> bytes = ReadFileBytes(other);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.Other);
    }
  }
}

}  // namespace
}  // namespace quor
