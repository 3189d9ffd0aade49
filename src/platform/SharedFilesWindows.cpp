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

const FileSystemCalls RealCalls{.Open = CreateFileW,
                                .Seek = SetFilePointerEx,
                                .Read = ReadFile,
                                .Write = WriteFile,
                                .Flush = FlushFileBuffers,
                                .Close = CloseHandle,
                                .Lock = LockFileEx,
                                .Unlock = UnlockFileEx};

const FileSystemCalls& Calls() {
  return Files.Calls != nullptr ? *Files.Calls : RealCalls;
}

enum class Step : uint8_t { Open, Transfer, Lock };

// DOS's own error numbers are Windows' first ones; the rest come to the
// nearest the closing screen knows.
uint16_t IoFromError(DWORD error, Step step) {
  // Another program's lock or share mode in the way, whatever the step:
  // waited for, never a reason to stop.
  switch (error) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_LOCK_FAILED: return IoLockViolation;
    case ERROR_SHARING_VIOLATION:
    case ERROR_DRIVE_LOCKED: return IoSharingViolation;
    default: break;
  }
  if (step == Step::Lock) {
    switch (error) {
      case ERROR_IO_PENDING: return IoLockViolation;
      case ERROR_INVALID_HANDLE: return IoInvalidHandle;
      case ERROR_INVALID_FUNCTION:
      case ERROR_NOT_SUPPORTED: return IoInvalidFunction;  // no locks to be had
      default: return IoAccessDenied;  // a device or network fault, told in the system's words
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
    case ERROR_NEGATIVE_SEEK: return IoNegativeSeek;
    default: return IoAccessDenied;  // denied, write-protected, a device or network fault, a full disk
  }
}

SysOutcome Done(size_t count = 0) {
  return {.Kind = SysKind::Done, .Count = count, .Status = IoSuccess};
}

// No Windows call is interrupted by a signal: a failure is a failure.
SysOutcome Failed(DWORD error, Step step) {
  return {.Kind = SysKind::Failed,
          .Count = 0,
          .Status = {.Result = IoFromError(error, step), .SysError = static_cast<int>(error), .Drive = 0}};
}

// A file that is not what the step takes: access denied, the reason ours.
SysOutcome Refused(int reason) {
  return {.Kind = SysKind::Failed, .Count = 0, .Status = {.Result = IoAccessDenied, .SysError = reason, .Drive = 0}};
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
  return {.Exists = true,
          .Device = info.dwVolumeSerialNumber,
          .Inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          .Size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
          .ModifiedNs = Nanoseconds(info.ftLastWriteTime)};
}

// The file's number on its volume, as the system's own layer tells it. Kept
// apart from the volume's serial number, which GetFileInformationByHandle
// also asks for and which costs a round trip of its own (half a millisecond
// under wine, once per base).
using QueryFileCall = LONG(WINAPI*)(HANDLE, void* ioStatus, void* info, ULONG length, int infoClass);
constexpr int FileInternalInformation = 6;

QueryFileCall QueryFile() {
  return reinterpret_cast<QueryFileCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
}

// Which file the handle holds, on the volume its path names: the identities
// compared during a review are of one path over time and of a handle opened
// on it, never of two volumes. Device stays 0.
FileIdentity IdentityOfHandle(HANDLE handle) {
  const QueryFileCall query = QueryFile();
  uint64_t index = 0;
  uintptr_t ioStatus[2] = {};
  LARGE_INTEGER size{};
  FILETIME written{};
  if (query == nullptr || query(handle, ioStatus, &index, sizeof index, FileInternalInformation) < 0) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return FileIdentity{};
    FileIdentity identity = FromInformation(info);
    identity.Device = 0;
    return identity;
  }
  if (!GetFileSizeEx(handle, &size) || !GetFileTime(handle, nullptr, nullptr, &written)) return FileIdentity{};
  return {.Exists = true, .Device = 0, .Inode = index, .Size = size.QuadPart, .ModifiedNs = Nanoseconds(written)};
}

// An open that failed. A directory is no board file, nor a log; Windows
// would only say "access denied".
SysOutcome OpenFailure(DWORD error, const std::string& hostPath) {
  const DWORD attributes =
      error == ERROR_ACCESS_DENIED ? GetFileAttributesW(WideHostPath(hostPath).c_str()) : INVALID_FILE_ATTRIBUTES;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Failed(ErrorIsDirectory, Step::Open);
  }
  return Failed(error, Step::Open);
}

HANDLE OpenForLooks(const std::string& hostPath) {
  // No access asked, only the file's information; a directory too.
  return CreateFileW(WideHostPath(hostPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

const FileSystemCalls& WindowsFileCalls() {
  return RealCalls;
}

SysOutcome SysOpen(const std::string& hostPath, OpenFor access, bool /*seenRegular*/, int64_t& handle) {
  const std::wstring wide = WideHostPath(hostPath);
  // Deny none: the board's nodes read and write it meanwhile, and its pack
  // renames a new file over it. Nothing is created or truncated. Without
  // backup semantics no directory opens.
  const DWORD rights = access == OpenFor::Update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  HANDLE opened = Calls().Open(wide.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return OpenFailure(GetLastError(), hostPath);
  // Only a file on a disk is a board file: a pipe or a device would have a
  // read wait for a partner, or do something of its own.
  if (GetFileType(opened) != FILE_TYPE_DISK) {
    Calls().Close(opened);
    return Refused(NotRegularFileError);
  }
  handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(opened));
  return Done();
}

SysOutcome SysOpenForAppend(const std::string& hostPath, AppendRule rule, int64_t& handle) {
  // Append data only: each write lands at the end, whatever another process
  // wrote there meanwhile. A link at the board's log is opened as the link
  // itself, so that it can be refused without reaching what it names.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (rule == AppendRule::OwnFile ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE opened = Calls().Open(WideHostPath(hostPath).c_str(), FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, flags, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return OpenFailure(GetLastError(), hostPath);
  BY_HANDLE_FILE_INFORMATION info{};
  int refusal = 0;
  if (GetFileType(opened) != FILE_TYPE_DISK || !GetFileInformationByHandle(opened, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refusal = NotRegularFileError;
  } else if (rule == AppendRule::OwnFile && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    refusal = SymbolicLinkError;
  } else if (rule == AppendRule::OwnFile && info.nNumberOfLinks > 1) {
    refusal = OtherNamesError;
  }
  if (refusal != 0) {
    Calls().Close(opened);
    return Refused(refusal);
  }
  handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(opened));
  return Done();
}

SysOutcome SysAppend(int64_t handle, const uint8_t* data, size_t count) {
  DWORD n = 0;
  if (!Calls().Write(HandleOf(handle), data, static_cast<DWORD>(std::min(count, MostPerCall)), &n, nullptr)) {
    return FromLastError(Step::Transfer);
  }
  return Done(n);
}

// Through the handle's own position, set first: nothing else moves it, and
// a read at an offset given with it costs a round trip of its own under
// wine (50 us against 1 us).
SysOutcome SysReadAt(int64_t handle, uint8_t* buffer, size_t count, int64_t offset) {
  DWORD n = 0;
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  if (!Calls().Seek(HandleOf(handle), at, nullptr, FILE_BEGIN)) return FromLastError(Step::Transfer);
  if (!Calls().Read(HandleOf(handle), buffer, static_cast<DWORD>(std::min(count, MostPerCall)), &n, nullptr)) {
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
  HANDLE opened = OpenForLooks(hostPath);
  if (opened == INVALID_HANDLE_VALUE) return FileIdentity{};
  // Directories are compared across volumes (where the board lies against a
  // setting): theirs with the volume's serial number.
  BY_HANDLE_FILE_INFORMATION info{};
  const DWORD attributes = GetFileAttributesW(WideHostPath(hostPath).c_str());
  const bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const FileIdentity identity = !directory                                   ? IdentityOfHandle(opened)
                                : GetFileInformationByHandle(opened, &info) ? FromInformation(info)
                                                                            : FileIdentity{};
  CloseHandle(opened);
  return identity;
}

std::string SysErrorWords(int sysError) {
  switch (static_cast<DWORD>(sysError)) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_WRITE_PROTECT: return "read-only file system";
    case ErrorIsDirectory: return "is a directory";
    case static_cast<DWORD>(NotRegularFileError): return "not a regular file";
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
