// Shared file access on Windows: CreateFileW sharing read, write and delete
// with the board's other nodes, LockFileEx on a header's bytes, and the one
// place where a Windows error becomes a DOS I/O result.
#include "platform/SharedFiles.h"

#include <windows.h>

#include <algorithm>

#include "platform/DosPaths.h"
#include "platform/WideTextWindows.h"

namespace quor {

FilesState Files;

namespace {

constexpr uint16_t IoSharingViolation = 32;

enum class IoStep : uint8_t { Open, Transfer, Lock };

// DOS's own error numbers are Windows' first ones; the rest come to the
// nearest the closing screen knows.
uint16_t IoFromError(DWORD error, IoStep step) {
  Files.LastErrno = static_cast<int>(error);
  if (step == IoStep::Lock) {
    switch (error) {
      case ERROR_LOCK_VIOLATION:
      case ERROR_LOCK_FAILED:
      case ERROR_IO_PENDING: return IoLockViolation;
      case ERROR_INVALID_HANDLE: return IoInvalidHandle;
      default: return IoInvalidFunction;  // no locks to be had, or one not held
    }
  }
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return IoFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return IoPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return IoTooManyOpenFiles;
    case ERROR_INVALID_HANDLE: return IoInvalidHandle;
    case ERROR_SHARING_VIOLATION: return IoSharingViolation;
    case ERROR_LOCK_VIOLATION: return IoLockViolation;  // a lock in the way of a read or write
    case ERROR_NEGATIVE_SEEK: return IoNegativeSeek;
    default: return IoAccessDenied;  // denied, write-protected, a device or network fault, a full disk
  }
}

HANDLE HandleOf(const DosFile& file) {
  return LongToHandle(file.Handle);
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

bool Position(const DosFile& file, int64_t& position) {
  LARGE_INTEGER zero{}, now{};
  if (!SetFilePointerEx(HandleOf(file), zero, &now, FILE_CURRENT)) return false;
  position = now.QuadPart;
  return true;
}

bool MoveTo(const DosFile& file, int64_t position) {
  LARGE_INTEGER to{};
  to.QuadPart = position;
  return SetFilePointerEx(HandleOf(file), to, nullptr, FILE_BEGIN) != 0;
}

// Reads up to count bytes from the current position, or from `offset`.
uint16_t ReadBytes(DosFile& file, uint8_t* buffer, size_t count, size_t& got, const int64_t* offset) {
  got = 0;
  while (got < count) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
    DWORD n = 0;
    OVERLAPPED at = offset != nullptr ? At(static_cast<uint64_t>(*offset) + got) : OVERLAPPED{};
    if (!ReadFile(HandleOf(file), buffer + got, want, &n, offset != nullptr ? &at : nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return IoFromError(error, IoStep::Transfer);
    }
    if (n == 0) break;
    got += n;
  }
  return IoOk;
}

}  // namespace

FileOps RealFileOps() {
  // The system calls are the Windows API's, made directly: the seam that
  // lets a test make one fail is the Linux half's.
  return FileOps{};
}

void ResetFiles() {
  Files = FilesState{};
  Files.Ops = RealFileOps();
  Files.OpenMode = 2;
  MapDrivesFromEnvironment();
}

void SetShareMode(uint8_t shareMode) {
  Files.OpenMode = shareMode == WriteShareMode ? 0x41 : shareMode == UpdateShareMode ? 0x42 : 0x40;
}

uint16_t OpenFile(DosFile& file, std::string_view path, uint32_t recordSize) {
  Files.LastErrno = 0;
  file = DosFile{};
  file.RecordSize = recordSize == 0 ? 1 : recordSize;
  ResolvedPath resolved = ResolvePath(path);
  file.HostPath = resolved.HostPath;
  if (resolved.IoResult != IoOk) return IoPathNotFound;
  if (!resolved.Exists) return IoFileNotFound;
  DWORD access = GENERIC_READ;
  switch (Files.OpenMode & 7) {
    case 0: access = GENERIC_READ; break;
    case 1: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
  }
  // Deny none: the board's nodes read and write it meanwhile, and its pack
  // renames a new file over it.
  HANDLE handle = CreateFileW(WideHostPath(file.HostPath).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return IoFromError(GetLastError(), IoStep::Open);
  // Only a file on a disk is a board file: a pipe or a device would have a
  // read wait for a partner, or do something of its own.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return IoAccessDenied;
  }
  // Kernel handles are 32-bit values on 64-bit Windows too.
  file.Handle = HandleToLong(handle);
  return IoOk;
}

uint16_t ReadRecord(DosFile& file, uint8_t* record) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  int64_t start = 0;
  if (!Position(file, start)) return IoFromError(GetLastError(), IoStep::Transfer);
  size_t got = 0;
  uint16_t result = ReadBytes(file, record, file.RecordSize, got, nullptr);
  if (result != IoOk) return result;
  if (got < file.RecordSize) {
    MoveTo(file, start);
    return IoShortRead;
  }
  return IoOk;
}

uint16_t ReadBlock(DosFile& file, uint8_t* buffer, size_t count, size_t& got) {
  got = 0;
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  return ReadBytes(file, buffer, count, got, nullptr);
}

uint16_t ReadRecordsAt(DosFile& file, int64_t first, uint8_t* records, size_t count, size_t& got) {
  got = 0;
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  if (first < 0) return IoNegativeSeek;
  // A read at an offset moves a synchronous handle's position: it is put back.
  int64_t position = 0;
  if (!Position(file, position)) return IoFromError(GetLastError(), IoStep::Transfer);
  const int64_t start = first * static_cast<int64_t>(file.RecordSize);
  size_t done = 0;
  const uint16_t result = ReadBytes(file, records, count * file.RecordSize, done, &start);
  MoveTo(file, position);
  if (result != IoOk) return result;
  got = done / file.RecordSize;
  return IoOk;
}

uint16_t SeekRecord(DosFile& file, int64_t record) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  if (record < 0) return IoNegativeSeek;
  if (!MoveTo(file, record * static_cast<int64_t>(file.RecordSize))) return IoFromError(GetLastError(), IoStep::Transfer);
  return IoOk;
}

uint16_t WriteBlock(DosFile& file, const uint8_t* data, size_t count) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!WriteFile(HandleOf(file), data + done, want, &n, nullptr)) return IoFromError(GetLastError(), IoStep::Transfer);
    if (n == 0) return IoFromError(ERROR_WRITE_FAULT, IoStep::Transfer);
    done += n;
  }
  return IoOk;
}

uint16_t SyncFile(DosFile& file) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  if (!FlushFileBuffers(HandleOf(file))) return IoFromError(GetLastError(), IoStep::Transfer);
  return IoOk;
}

uint16_t CloseFile(DosFile& file) {
  // The error of the step before the close is kept for the one reporting it.
  if (!IsOpen(file)) return IoInvalidHandle;
  const BOOL closed = CloseHandle(HandleOf(file));
  file.Handle = -1;
  if (closed) return IoOk;
  return IoFromError(GetLastError(), IoStep::Transfer);
}

bool IsOpen(const DosFile& file) {
  return file.Handle != -1 && file.Handle != 0;
}

int64_t FilePosRecords(const DosFile& file) {
  int64_t position = 0;
  if (!IsOpen(file) || !Position(file, position)) return 0;
  return position / file.RecordSize;
}

int64_t FileSizeBytes(const DosFile& file) {
  LARGE_INTEGER size{};
  if (!IsOpen(file) || !GetFileSizeEx(HandleOf(file), &size)) return 0;
  return size.QuadPart;
}

int64_t FileSizeRecords(const DosFile& file) {
  return FileSizeBytes(file) / file.RecordSize;
}

uint16_t LockRegion(const DosFile& file, uint8_t op, uint32_t offset, uint32_t length) {
  Files.LastErrno = 0;
  if (!IsOpen(file)) return IoInvalidHandle;
  // A length of 0 locks nothing on Windows, and guards nothing.
  if (length == 0) return IoInvalidFunction;
  OVERLAPPED at = At(offset);
  const BOOL done = op == LockOp
                        ? LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, length, 0, &at)
                        : UnlockFileEx(HandleOf(file), 0, length, 0, &at);
  if (done) return IoOk;
  return IoFromError(GetLastError(), IoStep::Lock);
}

bool RegionLockedByOther(const DosFile& file, uint32_t offset, uint32_t length) {
  if (!IsOpen(file) || length == 0) return false;
  // Windows has no test for a lock: one taken and let go at once tells.
  OVERLAPPED at = At(offset);
  if (LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, length, 0, &at)) {
    OVERLAPPED again = At(offset);
    UnlockFileEx(HandleOf(file), 0, length, 0, &again);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_LOCK_FAILED || error == ERROR_IO_PENDING;
}

}  // namespace quor
