// The system's half of shared file access on Windows: CreateFileW sharing
// read, write and delete with the board's other nodes, LockFileEx on a
// header's bytes, and the one place where a Windows error becomes an I/O
// result.
#include "platform/SharedFilesWindows.h"

#include <algorithm>

#include "platform/SharedFilesSystem.h"
#include "platform/WideTextWindows.h"

namespace quor {

namespace {

// Newer SDKs name it; the system's words for it are "not supported on a directory".
constexpr DWORD ErrorIsDirectory = 336;
// One call moves at most this much: a DWORD count, and no huge transfer.
constexpr size_t MostPerCall = size_t{1} << 30;

const FileSystemCalls RealCalls{CreateFileW, ReadFile, WriteFile, FlushFileBuffers, CloseHandle, LockFileEx, UnlockFileEx};

const FileSystemCalls& Calls() {
  return Files.Calls != nullptr ? *Files.Calls : RealCalls;
}

enum class Step : uint8_t { Open, Transfer, Lock };

// DOS's own error numbers are Windows' first ones; the rest come to the
// nearest the closing screen knows.
uint16_t IoFromError(DWORD error, Step step) {
  if (step == Step::Lock) {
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

SysOutcome Done(size_t count = 0) {
  return {SysKind::Done, count, IoSuccess};
}

// No Windows call is interrupted by a signal: a failure is a failure.
SysOutcome Failed(DWORD error, Step step) {
  return {SysKind::Failed, 0, {IoFromError(error, step), static_cast<int>(error), 0}};
}

SysOutcome FromLastError(Step step) {
  return Failed(GetLastError(), step);
}

HANDLE HandleOf(int64_t handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

int64_t Nanoseconds(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}

FileIdentity FromInformation(const BY_HANDLE_FILE_INFORMATION& info) {
  return {true, info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
          Nanoseconds(info.ftLastWriteTime)};
}

FileIdentity IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return FileIdentity{};
  return FromInformation(info);
}

}  // namespace

const FileSystemCalls& WindowsFileCalls() {
  return RealCalls;
}

SysOutcome SysOpen(const std::string& hostPath, OpenFor access, bool /*seenRegular*/, int64_t& handle) {
  const std::wstring wide = WideHostPath(hostPath);
  // A directory is no board file; Windows would only say "access denied".
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Failed(ErrorIsDirectory, Step::Open);
  }
  // Deny none: the board's nodes read and write it meanwhile, and its pack
  // renames a new file over it. Nothing is created or truncated.
  const DWORD rights = access == OpenFor::Update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  HANDLE opened = Calls().Open(wide.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return FromLastError(Step::Open);
  // Only a file on a disk is a board file: a pipe or a device would have a
  // read wait for a partner, or do something of its own.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(opened) != FILE_TYPE_DISK || !GetFileInformationByHandle(opened, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Calls().Close(opened);
    return {SysKind::Failed, 0, {IoAccessDenied, 0, 0}};
  }
  handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(opened));
  return Done();
}

SysOutcome SysReadAt(int64_t handle, uint8_t* buffer, size_t count, int64_t offset) {
  DWORD n = 0;
  OVERLAPPED at = At(static_cast<uint64_t>(offset));
  if (!Calls().Read(HandleOf(handle), buffer, static_cast<DWORD>(std::min(count, MostPerCall)), &n, &at)) {
    const DWORD error = GetLastError();
    // A read that starts at or past the end.
    if (error == ERROR_HANDLE_EOF) return Done(0);
    return Failed(error, Step::Transfer);
  }
  return Done(n);
}

SysOutcome SysWriteAt(int64_t handle, const uint8_t* data, size_t count, int64_t offset) {
  DWORD n = 0;
  OVERLAPPED at = At(static_cast<uint64_t>(offset));
  if (!Calls().Write(HandleOf(handle), data, static_cast<DWORD>(std::min(count, MostPerCall)), &n, &at)) {
    return FromLastError(Step::Transfer);
  }
  return Done(n);
}

SysOutcome SysSync(int64_t handle) {
  return Calls().Flush(HandleOf(handle)) ? Done() : FromLastError(Step::Transfer);
}

SysOutcome SysClose(int64_t handle) {
  return Calls().Close(HandleOf(handle)) ? Done() : FromLastError(Step::Transfer);
}

SysOutcome SysLock(int64_t handle, bool take, uint32_t offset, uint32_t length) {
  OVERLAPPED at = At(offset);
  const BOOL done = take ? Calls().Lock(HandleOf(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                        length, 0, &at)
                         : Calls().Unlock(HandleOf(handle), 0, length, 0, &at);
  return done ? Done() : FromLastError(Step::Lock);
}

SysOutcome SysLockedByOther(int64_t handle, uint32_t offset, uint32_t length, bool& locked) {
  // Windows has no test for a lock without taking it: one taken and let go
  // at once tells. For that moment the range is ours; a node that tries it
  // then fails at once, as against any short write, and tries again.
  locked = false;
  OVERLAPPED at = At(offset);
  if (Calls().Lock(HandleOf(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, length, 0, &at)) {
    OVERLAPPED again = At(offset);
    Calls().Unlock(HandleOf(handle), 0, length, 0, &again);
    return Done();
  }
  locked = FromLastError(Step::Lock).Status.Result == IoLockViolation;
  return Done();
}

FileIdentity SysIdentity(int64_t handle) {
  return IdentityOfHandle(HandleOf(handle));
}

FileIdentity SysPathIdentity(const std::string& hostPath) {
  // No access asked, only the file's information; a directory too.
  HANDLE opened = CreateFileW(WideHostPath(hostPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return FileIdentity{};
  const FileIdentity identity = IdentityOfHandle(opened);
  CloseHandle(opened);
  return identity;
}

std::string SysErrorWords(int sysError) {
  switch (static_cast<DWORD>(sysError)) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_WRITE_PROTECT: return "read-only file system";
    case ErrorIsDirectory: return "is a directory";
    default: break;
  }
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(sysError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words;
  if (n > 0 && text != nullptr) words = Utf8FromWide(std::wstring_view(text, n));
  if (text != nullptr) LocalFree(text);
  // One line, without the sentence's full stop.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  if (words.empty()) words = "system error " + std::to_string(sysError);
  return words;
}

}  // namespace quor
