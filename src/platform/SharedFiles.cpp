// Shared file access on any system: the records, the I/O results and the
// policy of retries; every system call is made by the system's half.
#include "platform/SharedFiles.h"

#include <chrono>

#include "platform/DosPaths.h"
#include "platform/SharedFilesSystem.h"

namespace quor {

FilesState Files;

namespace {

// A call interrupted this often in a row is given up: a signal that never
// lets a call through must not hold the program (or a lock) for ever.
constexpr int InterruptedRetries = 100;

template <typename Call>
SysOutcome Retried(Call call) {
  SysOutcome outcome = call();
  for (int n = 0; outcome.Kind == SysKind::Interrupted && n < InterruptedRetries; ++n) outcome = call();
  if (outcome.Kind == SysKind::Interrupted) outcome.Kind = SysKind::Failed;
  return outcome;
}

IoStatus Failure(uint16_t result) {
  return {.Result = result, .SysError = 0, .Drive = 0};
}

}  // namespace

void ResetFiles() {
  Files = FilesState{};
  ResetPaths();
}

IoStatus OpenFile(DosFile& file, std::string_view path, uint32_t recordSize, OpenFor access) {
  file = DosFile{};
  file.RecordSize = recordSize == 0 ? 1 : recordSize;
  ResolvedPath resolved = ResolvePath(path);
  file.HostPath = std::move(resolved.HostPath);
  // DOS gives "path not found" for a drive it does not know.
  if (resolved.IoResult == IoInvalidDrive) return {.Result = IoPathNotFound, .SysError = 0, .Drive = resolved.Drive};
  int64_t handle = -1;
  if (resolved.IoResult != IoOk || !resolved.Exists) {
    // The lookup can't tell a file or directory that isn't there from one
    // in a directory this user may not enter: the system's open tells which.
    const uint16_t missing = resolved.IoResult != IoOk ? IoPathNotFound : IoFileNotFound;
    const SysOutcome tried = SysOpen(file.HostPath, access, false, handle);
    // Made there since the lookup (a copy renamed in): it is opened.
    if (tried.Kind == SysKind::Done) {
      file.Handle = handle;
      file.LookAtOpen = tried.Look;
      return IoSuccess;
    }
    return tried.Status.Result == IoAccessDenied && tried.Status.SysError != NotRegularFileError
               ? tried.Status
               : Failure(missing);
  }
  const SysOutcome opened = Retried([&] { return SysOpen(file.HostPath, access, resolved.Regular, handle); });
  if (opened.Kind != SysKind::Done) return opened.Status;
  file.Handle = handle;
  file.LookAtOpen = opened.Look;
  return IoSuccess;
}

IoStatus ReadBytesAt(const DosFile& file, int64_t offset, uint8_t* buffer, size_t count, size_t& got) {
  got = 0;
  if (!IsOpen(file)) return Failure(IoInvalidHandle);
  if (offset < 0) return Failure(IoNegativeSeek);
  while (got < count) {
    const SysOutcome read = Retried([&] {
      return SysReadAt(file.Handle, buffer + got, count - got, offset + static_cast<int64_t>(got));
    });
    if (read.Kind != SysKind::Done) return read.Status;
    // The file's end.
    if (read.Count == 0) break;
    got += read.Count;
    // Short just where the file ended when it was opened: all there was
    // then, and no more now (else the read had brought it), so no read
    // again to be told the end. Short anywhere else (a network file
    // system's read, or one cut by a fault of the disk that the next read
    // tells) it is read on.
    if (got < count && file.LookAtOpen.Exists && offset + static_cast<int64_t>(got) == file.LookAtOpen.Size) break;
  }
  return IoSuccess;
}

IoStatus ReadRecordsAt(const DosFile& file, int64_t first, uint8_t* records, size_t count, size_t& got) {
  got = 0;
  if (first < 0) return Failure(IoNegativeSeek);
  size_t bytes = 0;
  const IoStatus status = ReadBytesAt(file, first * file.RecordSize, records, count * file.RecordSize, bytes);
  got = bytes / file.RecordSize;
  return status;
}

IoStatus WriteBytesAt(const DosFile& file, int64_t offset, const uint8_t* data, size_t count) {
  if (!IsOpen(file)) return Failure(IoInvalidHandle);
  if (offset < 0) return Failure(IoNegativeSeek);
  size_t done = 0;
  while (done < count) {
    const SysOutcome wrote = Retried([&] {
      return SysWriteAt(file.Handle, data + done, count - done, offset + static_cast<int64_t>(done));
    });
    if (wrote.Kind != SysKind::Done) return wrote.Status;
    // Nothing taken would be nothing taken again: asking once more would
    // spin for ever, with the record's lock held.
    if (wrote.Count == 0) return Failure(IoWriteFailed);
    done += wrote.Count;
  }
  return IoSuccess;
}

IoStatus SyncFile(const DosFile& file) {
  if (!IsOpen(file)) return Failure(IoInvalidHandle);
  const SysOutcome synced = Retried([&] { return SysSync(file.Handle); });
  return synced.Kind == SysKind::Done ? IoSuccess : synced.Status;
}

IoStatus CloseFile(DosFile& file) {
  if (!IsOpen(file)) return Failure(IoInvalidHandle);
  const SysOutcome closed = SysClose(file.Handle);
  file.Handle = -1;
  file.LookAtOpen = FileIdentity{};
  return closed.Kind == SysKind::Done ? IoSuccess : closed.Status;
}

bool IsOpen(const DosFile& file) {
  return file.Handle >= 0;
}

int64_t FileSizeBytes(const DosFile& file) {
  if (!IsOpen(file)) return 0;
  const FileIdentity identity = SysIdentity(file.Handle);
  return identity.Exists ? identity.Size : 0;
}

int64_t FileSizeRecords(const DosFile& file) {
  return FileSizeBytes(file) / file.RecordSize;
}

FileIdentity IdentityOf(const DosFile& file) {
  if (!IsOpen(file)) return FileIdentity{};
  return SysIdentity(file.Handle);
}

FileIdentity IdentityAtOpen(const DosFile& file) {
  return file.LookAtOpen.Exists ? file.LookAtOpen : IdentityOf(file);
}

FileIdentity IdentityAtPath(const std::string& hostPath) {
  return SysPathIdentity(hostPath);
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.Exists && b.Exists && a.Device == b.Device && a.Inode == b.Inode;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  return SameFile(IdentityAtPath(a), IdentityAtPath(b));
}

bool StoodUnchanged(const FileIdentity& seen) {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seen.Exists && now - seen.ModifiedNs >= static_cast<int64_t>(Paths.ListingSettleMs) * 1000000;
}

IoStatus LockRegion(const DosFile& file, uint8_t op, uint32_t offset, uint32_t length) {
  if (!IsOpen(file)) return Failure(IoInvalidHandle);
  // Length 0 would lock to the end of the file and beyond, where an emulator
  // keeps its share-mode byte.
  if (length == 0) return Failure(IoInvalidFunction);
  const SysOutcome locked = Retried([&] { return SysLock(file.Handle, op == LockOp, offset, length); });
  return locked.Kind == SysKind::Done ? IoSuccess : locked.Status;
}

bool RegionLockedByOther(const DosFile& file, uint32_t offset, uint32_t length) {
  if (!IsOpen(file) || length == 0) return false;
  bool locked = false;
  const SysOutcome tested = Retried([&] { return SysLockedByOther(file.Handle, offset, length, locked); });
  return tested.Kind == SysKind::Done && locked;
}

IoStatus AppendToFile(const std::string& hostPath, std::string_view bytes, AppendRule rule) {
  int64_t handle = -1;
  const SysOutcome opened = Retried([&] { return SysOpenForAppend(hostPath, rule, handle); });
  if (opened.Kind != SysKind::Done) return opened.Status;
  IoStatus status = IoSuccess;
  for (size_t done = 0; done < bytes.size();) {
    const SysOutcome wrote =
        Retried([&] { return SysAppend(handle, reinterpret_cast<const uint8_t*>(bytes.data()) + done, bytes.size() - done); });
    if (wrote.Kind != SysKind::Done) {
      status = wrote.Status;
      break;
    }
    if (wrote.Count == 0) {
      status = Failure(IoWriteFailed);
      break;
    }
    done += wrote.Count;
  }
  // A network file system may tell a failed write only at the close.
  const SysOutcome closed = SysClose(handle);
  if (status.Result == IoOk && closed.Kind != SysKind::Done) status = closed.Status;
  return status;
}

std::string SystemErrorWords(int sysError) {
  switch (sysError) {
    case 0: return {};
    case NotRegularFileError: return "not a regular file";
    case SymbolicLinkError: return "a symbolic link";
    case OtherNamesError: return "a file with other names (hard links)";
    default: return SysErrorWords(sysError);
  }
}

}  // namespace quor
