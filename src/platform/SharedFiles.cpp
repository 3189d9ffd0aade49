// Shared file access on POSIX files and open-file-description locks, and
// the one place where errno becomes a DOS I/O result.
#include "platform/SharedFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/DosPaths.h"

namespace quor {

FilesState Files;

namespace {

enum class IoStep : uint8_t { Open, Transfer, Lock };

uint16_t IoFromErrno(int error, IoStep step) {
  Files.LastErrno = error;
  if (step == IoStep::Lock) {
    // fcntl reports another holder's lock as EAGAIN or EACCES.
    switch (error) {
      case EAGAIN:
      case EACCES:
      case EDEADLK: return IoLockViolation;
      case EBADF: return IoInvalidHandle;
      default: return IoInvalidFunction;  // ENOLCK: no locks to be had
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
    default: return IoAccessDenied;         // EACCES, EPERM, EISDIR, EROFS, ...
  }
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

int SetLock(int handle, int command, short type, uint32_t offset, uint32_t length) {
  struct flock lock = RegionLock(type, offset, length);
  return Files.Ops.Lock(handle, command, &lock);
}

int RealLock(int handle, int command, struct flock* lock) {
  return fcntl(handle, command, lock);
}

}  // namespace

FileOps RealFileOps() {
  return FileOps{read, pread, write, fdatasync, close, RealLock};
}

void ResetFiles() {
  Files = FilesState{};
  Files.Ops = RealFileOps();
  Files.OpenMode = 2;
  MapDrivesFromEnvironment();
}

void SetShareMode(uint8_t shareMode) {
  // DOS 3.0 or later: deny none, with read-only or write-only access.
  Files.OpenMode = shareMode == WriteShareMode ? 0x41 : shareMode == UpdateShareMode ? 0x42 : 0x40;
}

uint16_t OpenFile(DosFile& file, std::string_view path, uint32_t recordSize) {
  Files.LastErrno = 0;
  file = DosFile{};
  file.RecordSize = recordSize == 0 ? 1 : recordSize;
  ResolvedPath resolved = ResolvePath(path);
  file.HostPath = resolved.HostPath;
  // DOS gives "path not found" for a drive it does not know.
  if (resolved.IoResult != IoOk) return IoPathNotFound;
  if (!resolved.Exists) return IoFileNotFound;
  // Only a regular file is a board file: a named pipe or a device would have
  // the open wait for a partner, or do something of its own.
  struct stat info {};
  if (stat(file.HostPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return S_ISDIR(info.st_mode) ? IoFromErrno(EISDIR, IoStep::Open) : IoAccessDenied;
  }
  // Deny none is a plain open: nothing created, truncated or appended. Not
  // blocking, should the entry have been replaced since the test.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (Files.OpenMode & 7) {
    case 0: flags |= O_RDONLY; break;
    case 1: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
  }
  int handle = -1;
  do {
    handle = open(file.HostPath.c_str(), flags);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return IoFromErrno(errno, IoStep::Open);
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(handle);
    return IoAccessDenied;
  }
  fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
  file.Handle = handle;
  return IoOk;
}

uint16_t ReadRecord(DosFile& file, uint8_t* record) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  off_t start = lseek(file.Handle, 0, SEEK_CUR);
  size_t got = 0;
  uint16_t result = ReadBlock(file, record, file.RecordSize, got);
  if (result != IoOk) return result;
  if (got < file.RecordSize) {
    lseek(file.Handle, start, SEEK_SET);
    return IoShortRead;
  }
  return IoOk;
}

uint16_t ReadBlock(DosFile& file, uint8_t* buffer, size_t count, size_t& got) {
  got = 0;
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  while (got < count) {
    ssize_t n = Files.Ops.Read(file.Handle, buffer + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFromErrno(errno, IoStep::Transfer);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return IoOk;
}

uint16_t ReadRecordsAt(DosFile& file, int64_t first, uint8_t* records, size_t count, size_t& got) {
  got = 0;
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  if (first < 0) return IoNegativeSeek;
  const size_t want = count * file.RecordSize;
  const off_t start = static_cast<off_t>(first * file.RecordSize);
  size_t done = 0;
  while (done < want) {
    ssize_t n = Files.Ops.Pread(file.Handle, records + done, want - done, start + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFromErrno(errno, IoStep::Transfer);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  got = done / file.RecordSize;
  return IoOk;
}

uint16_t SeekRecord(DosFile& file, int64_t record) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  if (record < 0) return IoNegativeSeek;
  if (lseek(file.Handle, static_cast<off_t>(record * file.RecordSize), SEEK_SET) < 0) return IoFromErrno(errno, IoStep::Transfer);
  return IoOk;
}

uint16_t WriteBlock(DosFile& file, const uint8_t* data, size_t count) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  size_t done = 0;
  while (done < count) {
    ssize_t n = Files.Ops.Write(file.Handle, data + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFromErrno(errno, IoStep::Transfer);
    }
    done += static_cast<size_t>(n);
  }
  return IoOk;
}

uint16_t SyncFile(DosFile& file) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  while (Files.Ops.Fdatasync(file.Handle) != 0) {
    if (errno != EINTR) return IoFromErrno(errno, IoStep::Transfer);
  }
  return IoOk;
}

uint16_t CloseFile(DosFile& file) {
  // The error of the step before the close is kept for the one reporting it.
  if (!IsOpen(file)) return IoInvalidHandle;
  int result = Files.Ops.Close(file.Handle);
  file.Handle = -1;
  return result == 0 ? IoOk : IoFromErrno(errno, IoStep::Transfer);
}

bool IsOpen(const DosFile& file) {
  return file.Handle >= 0;
}

int64_t FilePosRecords(const DosFile& file) {
  if (!IsOpen(file)) return 0;
  return lseek(file.Handle, 0, SEEK_CUR) / file.RecordSize;
}

int64_t FileSizeBytes(const DosFile& file) {
  struct stat info {};
  if (!IsOpen(file) || fstat(file.Handle, &info) != 0) return 0;
  return info.st_size;
}

int64_t FileSizeRecords(const DosFile& file) {
  return FileSizeBytes(file) / file.RecordSize;
}

uint16_t LockRegion(const DosFile& file, uint8_t op, uint32_t offset, uint32_t length) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  // Length 0 would lock to the end of the file and beyond, where an emulator
  // keeps its share-mode byte.
  if (length == 0) return IoInvalidFunction;
  short type = op == LockOp ? F_WRLCK : F_UNLCK;
  if (SetLock(file.Handle, F_OFD_SETLK, type, offset, length) == 0) return IoOk;
  // EINVAL: this kernel has no open-file-description locks.
  if (errno != EINVAL) return IoFromErrno(errno, IoStep::Lock);
  if (SetLock(file.Handle, F_SETLK, type, offset, length) == 0) return IoOk;
  return IoFromErrno(errno, IoStep::Lock);
}

bool RegionLockedByOther(const DosFile& file, uint32_t offset, uint32_t length) {
  if (!IsOpen(file) || length == 0) return false;
  struct flock lock = RegionLock(F_WRLCK, offset, length);
  if (Files.Ops.Lock(file.Handle, F_OFD_GETLK, &lock) != 0) {
    lock = RegionLock(F_WRLCK, offset, length);
    if (Files.Ops.Lock(file.Handle, F_GETLK, &lock) != 0) return false;
  }
  return lock.l_type != F_UNLCK;
}

}  // namespace quor
