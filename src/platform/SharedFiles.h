// Shared file access: every board file is an existing file opened for the
// access its caller names and nothing denied to the board's other nodes; a
// header record is guarded by a byte-range lock while it is rewritten.
// Results are DOS I/O results, each with the cause behind it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosPaths.h"
#include "platform/FileRecords.h"

namespace quor {

constexpr uint8_t LockOp = 0;
constexpr uint8_t UnlockOp = 1;

// An open board file: a file of fixed-size records (1 for a file of bytes).
struct DosFile {
  int64_t Handle = -1;
  uint32_t RecordSize = 1;
  std::string HostPath;  // where it was found on this machine
  FileIdentity LookAtOpen{};  // what the open saw of the file, where it looked (else Exists false)
};

// The system calls the shared-file layer makes, as a table that a test
// replaces to make one fail; each system's half defines it.
struct FileSystemCalls;

struct FilesState {
  // The run's system calls; null: the system's own.
  const FileSystemCalls* Calls;
};

extern FilesState Files;

// The DOS paths' state too (ResetPaths), with the drive mappings of the
// environment (QUOR_DRIVE_C, ...).
void ResetFiles();

// Opens an existing regular file for the access asked; never creates,
// truncates or extends. The path is a DOS path (drive, backslashes) or a host
// path; letters are matched without regard to case.
IoStatus OpenFile(DosFile& file, std::string_view path, uint32_t recordSize, OpenFor access);
// Reads up to `count` bytes from byte `offset`; `got` tells how many came
// (fewer only at the file's end). Nothing here keeps a file position.
IoStatus ReadBytesAt(const DosFile& file, int64_t offset, uint8_t* buffer, size_t count, size_t& got);
// Reads up to `count` records from record `first`; `got` tells how many
// whole records came.
IoStatus ReadRecordsAt(const DosFile& file, int64_t first, uint8_t* records, size_t count, size_t& got);
// Writes all of `data` at byte `offset`, or fails: a system that takes none
// of it is a failure, never a reason to try for ever.
IoStatus WriteBytesAt(const DosFile& file, int64_t offset, const uint8_t* data, size_t count);
// Makes what was written durable before a lock on it is let go.
IoStatus SyncFile(const DosFile& file);
// The handle is gone afterwards, whatever the result.
IoStatus CloseFile(DosFile& file);
bool IsOpen(const DosFile& file);
int64_t FileSizeBytes(const DosFile& file);
int64_t FileSizeRecords(const DosFile& file);
// The file the handle holds, and the one a host path names now.
FileIdentity IdentityOf(const DosFile& file);
// The file as it stood when the handle was opened, where the open looked at
// it anyway, else a look now: either is a look before the first read, for a
// later look to be compared with (a look taken early can only show a change,
// never hide one).
FileIdentity IdentityAtOpen(const DosFile& file);
FileIdentity IdentityAtPath(const std::string& hostPath);
bool SameFile(const FileIdentity& a, const FileIdentity& b);
// Whether two host paths lead to the same directory.
bool SameDirectory(const std::string& a, const std::string& b);
// The file as `seen` had stood unchanged for the settling time by now: a
// change made after this moment shows as another modification time, even
// where the file system keeps times coarsely.
bool StoodUnchanged(const FileIdentity& seen);

// Locks or unlocks [offset, offset + length) of an open file, without
// waiting. 0, or 33 when another process holds a conflicting lock; a length
// of 0 is refused (1), never a whole-file lock; 1 also where the system has
// no locks at all, so that nothing is written unguarded.
IoStatus LockRegion(const DosFile& file, uint8_t op, uint32_t offset, uint32_t length);
// True when another process holds a lock that conflicts with writing there.
bool RegionLockedByOther(const DosFile& file, uint32_t offset, uint32_t length);

// A log's append, as far as the rule (FileRecords.h) takes the file at the path.
// Opens the file at the host path for appending (made when missing, never
// cut), writes all of `bytes` at its end (one call, where the system takes
// them whole, so that a line lands whole beside another process's), and
// closes it. Empty bytes: the open and close alone, which tells whether a
// line could be written.
IoStatus AppendToFile(const std::string& hostPath, std::string_view bytes, AppendRule rule);

// A system error number in words: the closing screen's "access denied" and
// "read-only file system", else the system's own text; "" for 0.
std::string SystemErrorWords(int sysError);

}  // namespace quor
