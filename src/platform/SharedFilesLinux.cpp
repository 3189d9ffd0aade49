// The system's half of shared file access on Linux: POSIX files, open-file-
// description locks (classic record locks where the kernel has none), and
// the one place where errno becomes an I/O result.
#include "platform/SharedFilesLinux.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SharedFilesSystem.h"

namespace quor {

namespace {

int RealOpen(const char* path, int flags) {
  return open(path, flags);
}

int RealLock(int fd, int command, struct flock* lock) {
  return fcntl(fd, command, lock);
}

int RealCreate(const char* path, int flags, mode_t mode) {
  return open(path, flags, mode);
}

const FileSystemCalls RealCalls{.Open = RealOpen,
                                .Pread = pread,
                                .Pwrite = pwrite,
                                .Fdatasync = fdatasync,
                                .Close = close,
                                .Lock = RealLock,
                                .Create = RealCreate,
                                .Write = write};

const FileSystemCalls& Calls() {
  return Files.Calls != nullptr ? *Files.Calls : RealCalls;
}

enum class Step : uint8_t { Open, Transfer, Lock };

uint16_t IoFromErrno(int error, Step step) {
  if (step == Step::Lock) {
    // fcntl reports another holder's lock as EAGAIN or EACCES.
    switch (error) {
      case EAGAIN:
      case EACCES:
      case EDEADLK: return IoLockViolation;
      case EBADF: return IoInvalidHandle;
      case ENOLCK:
      case EINVAL:
      case EOPNOTSUPP: return IoInvalidFunction;  // no locks to be had
      default: return IoAccessDenied;  // EIO, or interrupted without end: a fault, told in the system's words
    }
  }
  switch (error) {
    case ENOENT: return IoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return IoPathNotFound;
    case EMFILE:
    case ENFILE: return IoTooManyOpenFiles;
    case EBADF: return IoInvalidHandle;
    case EAGAIN:
    case EDEADLK: return IoLockViolation;  // a mandatory lock in the way
    case ETXTBSY: return IoSharingViolation;  // the file in use in a way that denies this open
    default: return IoAccessDenied;         // EACCES, EPERM, EISDIR, EROFS, EIO, ...
  }
}

SysOutcome Done(size_t count = 0) {
  return {.Kind = SysKind::Done, .Count = count, .Status = IoSuccess};
}

// The call failed with errno: interrupted calls may be made again.
SysOutcome FromErrno(Step step) {
  const int error = errno;
  return {.Kind = error == EINTR ? SysKind::Interrupted : SysKind::Failed,
          .Count = 0,
          .Status = {.Result = IoFromErrno(error, step), .SysError = error, .Drive = 0}};
}

// A file that is not what the step takes: access denied, the reason ours.
SysOutcome Refused(int reason) {
  return {.Kind = SysKind::Failed, .Count = 0, .Status = {.Result = IoAccessDenied, .SysError = reason, .Drive = 0}};
}

struct flock RegionLock(short type, uint32_t offset, uint32_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  lock.l_pid = 0;
  return lock;
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileIdentity FromStat(const struct stat& info) {
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
          static_cast<int64_t>(info.st_size), Nanoseconds(info.st_mtim)};
}

}  // namespace

const FileSystemCalls& LinuxFileCalls() {
  return RealCalls;
}

SysOutcome SysOpen(const std::string& hostPath, OpenFor access, bool seenRegular, int64_t& handle) {
  // Only a regular file is a board file: a named pipe or a device would have
  // the open wait for a partner, or do something of its own. Looked at
  // first unless the lookup has just seen a regular file there.
  struct stat info {};
  if (!seenRegular && stat(hostPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return Refused(S_ISDIR(info.st_mode) ? EISDIR : NotRegularFileError);
  }
  // Deny none is a plain open: nothing created, truncated or appended. Not
  // blocking, should the entry have been replaced since the look; on a
  // regular file the flag changes nothing, so it stays.
  const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (access == OpenFor::Update ? O_RDWR : O_RDONLY);
  const int fd = Calls().Open(hostPath.c_str(), flags);
  if (fd < 0) return FromErrno(Step::Open);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Refused(NotRegularFileError);
  }
  handle = fd;
  SysOutcome opened = Done();
  opened.Look = FromStat(info);
  return opened;
}

SysOutcome SysOpenForAppend(const std::string& hostPath, AppendRule rule, int64_t& handle) {
  // Never blocking: a named pipe there has no reader to wait for.
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // A link planted at the board's log would have board text appended to
  // whatever it names, with this user's rights.
  if (rule == AppendRule::OwnFile) flags |= O_NOFOLLOW;
  const int fd = Calls().Create(hostPath.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == ELOOP && rule == AppendRule::OwnFile) return Refused(SymbolicLinkError);
    // A named pipe with no reader, or a device with nothing behind it.
    if (errno == ENXIO) return Refused(NotRegularFileError);
    return FromErrno(Step::Open);
  }
  struct stat info {};
  int refusal = 0;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    refusal = NotRegularFileError;
  } else if (rule == AppendRule::OwnFile && info.st_nlink > 1) {
    refusal = OtherNamesError;
  }
  if (refusal != 0) {
    close(fd);
    return Refused(refusal);
  }
  handle = fd;
  return Done();
}

SysOutcome SysAppend(int64_t handle, const uint8_t* data, size_t count) {
  const ssize_t n = Calls().Write(static_cast<int>(handle), data, count);
  return n < 0 ? FromErrno(Step::Transfer) : Done(static_cast<size_t>(n));
}

SysOutcome SysReadAt(int64_t handle, uint8_t* buffer, size_t count, int64_t offset) {
  const ssize_t n = Calls().Pread(static_cast<int>(handle), buffer, count, static_cast<off_t>(offset));
  return n < 0 ? FromErrno(Step::Transfer) : Done(static_cast<size_t>(n));
}

SysOutcome SysWriteAt(int64_t handle, const uint8_t* data, size_t count, int64_t offset) {
  const ssize_t n = Calls().Pwrite(static_cast<int>(handle), data, count, static_cast<off_t>(offset));
  return n < 0 ? FromErrno(Step::Transfer) : Done(static_cast<size_t>(n));
}

SysOutcome SysSync(int64_t handle) {
  return Calls().Fdatasync(static_cast<int>(handle)) == 0 ? Done() : FromErrno(Step::Transfer);
}

SysOutcome SysClose(int64_t handle) {
  if (Calls().Close(static_cast<int>(handle)) == 0) return Done();
  // Linux lets go of the descriptor before it reports EINTR: nothing is
  // lost, and closing again could close another file's new descriptor.
  if (errno == EINTR) return Done();
  SysOutcome failed = FromErrno(Step::Transfer);
  failed.Kind = SysKind::Failed;
  return failed;
}

SysOutcome SysLock(int64_t handle, bool take, uint32_t offset, uint32_t length) {
  const int fd = static_cast<int>(handle);
  struct flock lock = RegionLock(take ? F_WRLCK : F_UNLCK, offset, length);
  if (Calls().Lock(fd, F_OFD_SETLK, &lock) == 0) return Done();
  // EINVAL: this kernel has no open-file-description locks.
  if (errno != EINVAL) return FromErrno(Step::Lock);
  lock = RegionLock(take ? F_WRLCK : F_UNLCK, offset, length);
  if (Calls().Lock(fd, F_SETLK, &lock) == 0) return Done();
  return FromErrno(Step::Lock);
}

SysOutcome SysLockedByOther(int64_t handle, uint32_t offset, uint32_t length, bool& locked) {
  const int fd = static_cast<int>(handle);
  locked = false;
  struct flock lock = RegionLock(F_WRLCK, offset, length);
  if (Calls().Lock(fd, F_OFD_GETLK, &lock) != 0) {
    if (errno == EINTR) return FromErrno(Step::Lock);
    lock = RegionLock(F_WRLCK, offset, length);
    if (Calls().Lock(fd, F_GETLK, &lock) != 0) return errno == EINTR ? FromErrno(Step::Lock) : Done();
  }
  locked = lock.l_type != F_UNLCK;
  return Done();
}

FileIdentity SysIdentity(int64_t handle) {
  struct stat info {};
  if (fstat(static_cast<int>(handle), &info) != 0) return FileIdentity{};
  return FromStat(info);
}

FileIdentity SysPathIdentity(const std::string& hostPath) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) != 0) return FileIdentity{};
  return FromStat(info);
}

std::string SysErrorWords(int sysError) {
  switch (sysError) {
    case EACCES:
    case EPERM: return "access denied";
    case EROFS: return "read-only file system";
    case EISDIR: return "is a directory";
    case NotRegularFileError: return "not a regular file";
    default: return strerror(sysError);
  }
}

}  // namespace quor
