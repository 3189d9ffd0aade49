// Shared file access: every board file is an existing file opened with the
// access it needs and nothing denied to the board's other nodes; a header
// record is guarded by a byte-range lock while it is rewritten. Results are
// DOS I/O results.
#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

struct flock;

namespace quor {

constexpr uint8_t ReadShareMode = 3;
constexpr uint8_t WriteShareMode = 4;
// Read and write, others may read and write: the record is read again and
// rewritten through one handle under one lock.
constexpr uint8_t UpdateShareMode = 5;
constexpr uint8_t LockOp = 0;
constexpr uint8_t UnlockOp = 1;

// I/O results.
constexpr uint16_t IoOk = 0;
constexpr uint16_t IoInvalidFunction = 1;  // also: the system offers no locks at all
constexpr uint16_t IoFileNotFound = 2;
constexpr uint16_t IoPathNotFound = 3;
constexpr uint16_t IoTooManyOpenFiles = 4;
constexpr uint16_t IoAccessDenied = 5;
constexpr uint16_t IoInvalidHandle = 6;
constexpr uint16_t IoLockViolation = 33;
constexpr uint16_t IoShortRead = 100;
constexpr uint16_t IoNegativeSeek = 131;

// An open board file: a file of fixed-size records (1 for a file of bytes).
struct DosFile {
  int Handle = -1;
  uint32_t RecordSize = 1;
  std::string HostPath;  // where it was found on this machine
};

// The system calls the shared-file layer makes, so that a test can make one
// fail (or take the open-file-description locks away) without a real fault.
struct FileOps {
  ssize_t (*Read)(int handle, void* buffer, size_t count);
  ssize_t (*Pread)(int handle, void* buffer, size_t count, off_t offset);
  ssize_t (*Write)(int handle, const void* data, size_t count);
  int (*Fdatasync)(int handle);
  int (*Close)(int handle);
  // fcntl with a lock command: F_OFD_SETLK, F_SETLK, F_OFD_GETLK, F_GETLK.
  int (*Lock)(int handle, int command, struct flock* lock);
};

FileOps RealFileOps();

// A directory's entries, read when a name had no exact spelling there and
// kept for the run: a board of many bases is not read once per file.
struct KeptListing {
  std::vector<std::string> Names;  // letters compared without case, then bytes
  int64_t ChangedNs;  // the directory's last change (mtime or ctime) when read
  bool Settled;       // it had stood unchanged a while when read, so an unchanged
                      // directory still holds exactly these entries
};

// A directory walked once, component by component, and where it led: each
// base's files are looked up in it without the walk. A component found only
// in another case than asked is believed while the directory holding it
// stands unchanged, since an entry made there could be the spelling asked.
struct KeptDirectory {
  std::string HostPath;
  std::vector<std::string> CaseFoundIn;    // host directories holding such a component
  std::vector<int64_t> CaseFoundChangedNs;  // each one's last change when it was read
};

// A path that named an existing file while the current base is scanned, and
// where it led: the write-back's reopens need no lookup of their own.
struct KeptPath {
  std::string Path;
  std::string HostPath;
};

// How long a directory must have stood unchanged before its kept listing is
// believed when a name is not in it: longer than any file system's grain.
constexpr uint32_t DefaultListingSettleMs = 3000;

struct FilesState {
  FileOps Ops;
  int LastErrno;       // the system's error behind the last failed step, or 0
  uint8_t OpenMode;    // the DOS open mode for the next open; 2 until set
  char UnmappedDrive;  // drive letter of the last path that could not be mapped, or 0
  // The DOS drives: each one's host directory ("" when not mapped) and its
  // current directory below that root ("RG\DATA"; "" for the root). No
  // drive is current (0) until one is selected: relative paths are then the
  // host's own.
  std::array<std::string, 26> DriveRoots;
  std::array<std::string, 26> DriveDirs;
  char CurrentDrive;
  std::map<std::string, KeptListing> Listings;  // by host directory
  std::map<std::string, KeptDirectory> KeptDirectories;  // by the directory as asked, below its host root
  std::vector<KeptPath> KeptPaths;
  uint32_t ListingSettleMs = DefaultListingSettleMs;
};

extern FilesState Files;

// Also takes the drive mappings of the environment (QUOR_DRIVE_C, ...).
void ResetFiles();
void SetShareMode(uint8_t shareMode);

// Opens an existing file under OpenMode; never creates, truncates or extends.
// The path is a DOS path (drive, backslashes) or a host path; letters are
// matched without regard to case.
uint16_t OpenFile(DosFile& file, std::string_view path, uint32_t recordSize);
// Reads one whole record at the current position; a short read is 100 and
// moves nothing.
uint16_t ReadRecord(DosFile& file, uint8_t* record);
// Reads up to `count` bytes; `got` tells how many came.
uint16_t ReadBlock(DosFile& file, uint8_t* buffer, size_t count, size_t& got);
// Reads up to `count` records from record `first` without moving the
// position; `got` tells how many whole records came.
uint16_t ReadRecordsAt(DosFile& file, int64_t first, uint8_t* records, size_t count, size_t& got);
uint16_t SeekRecord(DosFile& file, int64_t record);
uint16_t WriteBlock(DosFile& file, const uint8_t* data, size_t count);
// Makes what was written durable before a lock on it is let go.
uint16_t SyncFile(DosFile& file);
uint16_t CloseFile(DosFile& file);
bool IsOpen(const DosFile& file);
int64_t FilePosRecords(const DosFile& file);
int64_t FileSizeBytes(const DosFile& file);
int64_t FileSizeRecords(const DosFile& file);

// Locks or unlocks [offset, offset + length) of an open file, without
// waiting: an open-file-description write lock, a classic record lock only
// where the kernel has no such locks. 0, or 33 when another process holds a
// conflicting lock; a length of 0 is refused (1), never a whole-file lock;
// 1 also where the system has no locks at all (ENOLCK), so that nothing is
// written unguarded.
uint16_t LockRegion(const DosFile& file, uint8_t op, uint32_t offset, uint32_t length);
// True when another process holds a lock that conflicts with writing there.
bool RegionLockedByOther(const DosFile& file, uint32_t offset, uint32_t length);

}  // namespace quor
