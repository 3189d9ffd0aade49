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
#include "platform/NameTable.h"

namespace quor {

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
constexpr uint16_t IoSharingViolation = 32;  // another program's open denies what was asked
constexpr uint16_t IoLockViolation = 33;
constexpr uint16_t IoShortRead = 100;
constexpr uint16_t IoWriteFailed = 101;  // the system took none of the bytes
constexpr uint16_t IoNegativeSeek = 131;

// The outcome of one file step, with its own cause: nothing about a failure
// is left anywhere for a later step to read.
struct IoStatus {
  uint16_t Result;  // IoOk, or the I/O result of the step that failed
  int SysError;     // the system's error number behind it, or 0
  char Drive;       // the drive letter that has no host directory, or 0
};

constexpr IoStatus IoSuccess{IoOk, 0, 0};

// The system error told for a board file's path that holds something other
// than a regular file (a named pipe, a device): no system's own number.
constexpr int NotRegularFileError = -2;
// A log's path that is a symbolic link, or a file that has other names
// (hard links) too, where only a file of its own is written.
constexpr int SymbolicLinkError = -3;
constexpr int OtherNamesError = -4;

// Which access an open asks for. Reading denies the handle every write;
// Update reads and writes through one handle, so that a record is read
// again and rewritten under one lock.
enum class OpenFor : uint8_t { Reading, Update };

// Which file a handle or a path leads to, and how it stood: two looks name
// the same file when Device and Inode agree.
struct FileIdentity {
  bool Exists;
  uint64_t Device;
  uint64_t Inode;
  int64_t Size;
  int64_t ModifiedNs;  // since 1970, as the system clock counts
};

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

// A directory's entries, read when a name had no exact spelling there and
// kept for the run: a board of many bases is not read once per file.
// Where the system tells of every change made to the directory, the
// listing follows those changes as they come and tells what is there
// without a look; elsewhere (a network file system) a name it holds is
// looked at, and the directory's times tell whether it may have gained one
// it lacks.
struct KeptListing {
  NameTable Names;  // each with what the directory said it is (a link: Other)
  int64_t ChangedNs;  // the directory's last change (mtime or ctime) when read
  bool Settled;       // it had stood unchanged a while when read, so an unchanged
                      // directory still holds exactly these entries
  int32_t Watch = -1;   // the system's watch that keeps it up to date; -1: none
  uint64_t Device = 0;  // the directory it lists
  uint64_t Inode = 0;
  uint64_t Version = 0;  // moves on with every change taken in
};

// What one of the system's watches serves.
struct WatchUse {
  std::vector<std::string> Listings;  // host directories it keeps listed
  std::vector<std::string> Paths;     // watched entries: itself, or (a directory's watch) one it holds
};

// An entry whose every change the system tells (MBASES.DAT, looked at
// before each base): when it last changed, in the count of changes.
struct WatchedPath {
  uint64_t ChangedAt = 0;
  bool Lost = false;  // the watch has gone: it may change unseen
  int32_t Own = -1;   // the watch on the file now at the path itself
};

// A directory walked once, component by component, and where it led: each
// base's files are looked up in it without the walk. A component found only
// in another case than asked is believed while the directory holding it
// stands unchanged, since an entry made there could be the spelling asked.
struct KeptDirectory {
  std::string HostPath;
  std::vector<std::string> CaseFoundIn;    // host directories holding such a component
  std::vector<int64_t> CaseFoundChangedNs;  // each one's last change when it was read
  std::vector<uint64_t> CaseFoundVersion;   // each one's listing's version then, when watched
};

// A path that named an existing file while the current base is scanned, and
// where it led: the write-back's reopens need no lookup of their own.
struct KeptPath {
  std::string Path;
  std::string HostPath;
};
constexpr size_t KeptPathsMost = 4;

// The last absolute path taken apart, up to its last separator: the next
// one in the same directory (the next base's file) has only its name put
// in place of the last part.
struct KeptParse {
  std::string Directory;
  uint32_t DriveGeneration = 0;
  ParsedPath Parsed;  // its last part the name last asked for
  bool Valid = false;
  uint64_t Generation = 0;  // moves on whenever it is taken apart anew
};

// What a system's half keeps for its watches beyond their numbers (Windows:
// each directory's handle, the read waiting there for news, and the news);
// only that half knows what it holds.
struct SystemWatchState;

// How long a directory must have stood unchanged before its kept listing is
// believed when a name is not in it, and a file before what was read of it
// is believed while it looks the same: longer than any file system's grain.
constexpr uint32_t DefaultListingSettleMs = 3000;

struct FilesState {
  // The run's system calls; null: the system's own.
  const FileSystemCalls* Calls;
  // The DOS drives: each one's host directory ("" when not mapped) and its
  // current directory below that root ("RG\DATA"; "" for the root). No
  // drive is current (0) until one is selected: relative paths are then the
  // host's own.
  std::array<std::string, 26> DriveRoots;
  std::array<std::string, 26> DriveDirs;
  char CurrentDrive;
  uint32_t DriveGeneration;  // moves on whenever a drive is mapped anew
  std::map<std::string, KeptListing> Listings;  // by host directory
  std::map<std::string, KeptDirectory> KeptDirectories;  // by the directory as asked, below its host root
  uint64_t KeptDirectoryChanges;  // directories kept or forgotten, counted
  // The kept directory the last parse's directory led to, while neither
  // has changed since.
  const KeptDirectory* LastWalkKept;
  uint64_t LastWalkParse;
  uint64_t LastWalkChanges;
  std::string KeyScratch;  // a directory's key, built in place for each lookup
  std::array<KeptPath, KeptPathsMost> KeptPaths;
  size_t KeptPathCount;
  size_t KeptPathNext;  // the oldest, replaced next when all are in use
  KeptParse LastParse;
  // The system's watches on listed directories and watched entries (Linux:
  // an inotify handle): -1 none yet, -2 none to be had this run.
  int64_t ListingWatches = -1;
  int WatchHolderSignal = -1;  // the pipe that tells the process holding them at the end to end
  bool HandOverWatches;        // the process ends with the run: see ForgetListings
  std::map<int32_t, WatchUse> Watches;
  std::map<std::string, WatchedPath> WatchedPaths;  // by host path
  std::shared_ptr<SystemWatchState> SystemWatches;
  uint64_t ListingChanges;  // every listing read or changed, and every watched change, counted
  // False: listings follow the directories' times alone, as where the
  // system tells of no changes (a network file system).
  bool WatchListings = true;
  // The watches' news taken at most once in a tick of the coarse clock
  // (LetNewsAge), and the tick it was last taken in (-1: none since the
  // last wait).
  bool NewsMayAge = false;
  int64_t NewsTakenTick = -1;
  // The directory of the last lookups in a row, and how many: one asked for
  // name after name (the message directory, once per base) is listed and
  // watched where the system tells of its changes, instead of a look at
  // each name.
  std::string LookupRunDir;
  uint32_t LookupRunCount = 0;
  // The board directory as typed, made whole, where the system's drive
  // letters are its own (Windows); empty elsewhere and before it is taken.
  std::string HostBoardDir;
  uint32_t ListingSettleMs = DefaultListingSettleMs;
};

extern FilesState Files;

// Also takes the drive mappings of the environment (QUOR_DRIVE_C, ...).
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

// The one kind of file Quor makes or writes besides a header's status byte:
// a log, a line appended at a time. How far the file at the path is taken.
enum class AppendRule : uint8_t {
  OwnFile,    // a file of the board's own directory: never through a symbolic
              // link, and only a regular file with no other name
  NamedFile,  // a file the operator named: a link followed, to a regular file only
};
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
