// DOS paths on a Linux file system: drive letters mapped onto host
// directories (QUOR_DRIVE_C, or inferred from the board directory), each
// drive's current directory, names found without regard to case, and the
// find-first wildcards. A host path (beginning with '/', or relative) is
// accepted as well; '\' and '/' both separate components.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PathRecords.h"

namespace quor {

// An entry whose every change the system tells (MBASES.DAT, looked at
// before each base): when it last changed, in the count of changes.
struct WatchedPath {
  uint64_t ChangedAt = 0;
  bool Lost = false;  // the watch has gone: it may change unseen
  int32_t Own = -1;   // the watch on the file now at the path itself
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

// How long a directory must have stood unchanged before its kept listing is
// believed when a name is not in it, and a file before what was read of it
// is believed while it looks the same: longer than any file system's grain.
constexpr uint32_t DefaultListingSettleMs = 3000;

// The DOS paths' state for the run, both systems' halves sharing it; what
// only one half keeps lies in its own header (DosPathsLinux.h,
// DosPathsWindows.h).
struct PathsState {
  // The DOS drives: each one's host directory ("" when not mapped) and its
  // current directory below that root ("RG\DATA"; "" for the root). No
  // drive is current (0) until one is selected: relative paths are then the
  // host's own.
  std::array<std::string, 26> DriveRoots;
  std::array<std::string, 26> DriveDirs;
  char CurrentDrive;
  uint32_t DriveGeneration;  // moves on whenever a drive is mapped anew
  std::array<KeptPath, KeptPathsMost> KeptPaths;
  size_t KeptPathCount;
  size_t KeptPathNext;  // the oldest, replaced next when all are in use
  KeptParse LastParse;
  bool HandOverWatches;  // the process ends with the run: see ForgetListings
  std::map<std::string, WatchedPath> WatchedPaths;  // by host path
  uint64_t ListingChanges;  // every listing read or changed, and every watched change, counted
  // False: listings follow the directories' times alone, as where the
  // system tells of no changes (a network file system).
  bool WatchListings = true;
  // The watches' news taken at most once in a tick of the coarse clock
  // (LetNewsAge), and the tick it was last taken in (-1: none since the
  // last wait).
  bool NewsMayAge = false;
  int64_t NewsTakenTick = -1;
  // The board directory as typed, made whole, where the system's drive
  // letters are its own (Windows); empty elsewhere and before it is taken.
  std::string HostBoardDir;
  uint32_t ListingSettleMs = DefaultListingSettleMs;
};

extern PathsState Paths;

// Zeroes the whole state, and what each system's half keeps, and takes the
// drive mappings of the environment; no drive is current.
void ResetPaths();

// Takes the drive mappings of the environment (QUOR_DRIVE_A .. QUOR_DRIVE_Z)
// into Paths and forgets any inferred one; no drive is current.
void MapDrivesFromEnvironment();
// The drive letter a path names ("C:..."), upper case, or 0.
char DriveOf(std::string_view path);
bool DriveMapped(char drive);
// The host directory of a stored DOS path's drive, were the board directory
// where that path says: the longest run of the board directory's last
// components that equals (letters compared without case) the first
// components of the stored path's directory is cut off, and what remains is
// the drive's root; a board at the root of its drive gives that root. Empty
// when the path names no drive, is relative to its drive, or has no part in
// common with a board directory below a root.
std::string InferredDriveRoot(std::string_view boardHostDir, std::string_view storedPath);
// Where the board directory lies on this machine: its host path as given,
// then, where it differs, the same with symbolic links resolved.
std::vector<std::string> BoardHostDirs(std::string_view boardDir);
// The board directory as typed. Where the system's drive letters are its
// own (Windows) it is made whole (a drive-relative "C:RG" against that
// drive's current directory), and it and every path below it are the
// host's as they stand; from then on a drive letter of any other path is
// the board's, as DOS knew it: mapped from where the board lies or by
// QUOR_DRIVE_x, or not at all. Elsewhere (Linux) the path as typed.
std::string TakeBoardDirectory(std::string_view typed);
// True for a path below the board directory that TakeBoardDirectory made
// the host's own.
bool HostsOwnPath(std::string_view path);
void MapDrive(char drive, std::string_view hostRoot);
// Selects a drive as DOS's "select disk" does: false (nothing changes) when
// it is not mapped.
bool SelectDrive(char drive);

// Finds the path component by component, an exact spelling first, else any
// spelling that differs only in the case of letters. An absolute path found
// once leads to the same file until ForgetKeptPaths, while that file is there.
ResolvedPath ResolvePath(std::string_view path);
// At each new base: its files are looked up afresh.
void ForgetKeptPaths();
// At the end of a run: what the system holds to keep listings up to date
// is let go (they are read again when next needed). `inTheBackground`: the
// program ends next, and should not wait for the system to finish letting
// go (on Linux that waits until all file activity on the machine has come
// to a quiet point, some 15 ms).
void ForgetListings(bool inTheBackground);

// An entry looked at again and again (MBASES.DAT before each base): where
// the system tells of every change to it, a mark from which on it does,
// taken before the entry is looked at; 0 where it does not.
uint64_t WatchPath(const std::string& hostPath);
// True when the system has told of no change to the entry at the host path
// (its bytes or times, another entry renamed there, its removal) since
// `mark`; false when it may have changed, or the mark is 0: it must be
// looked at.
bool PathUnchangedSince(const std::string& hostPath, uint64_t mark);
// Where the looks come one after another (the scan from one base to the
// next), what the system told of changes may be taken at most once in a
// tick of its coarse clock (a few ms) rather than at every look: a change
// told meanwhile is taken as one made just after the look.
// LetNewsAge(false) (as at each run's start) has it taken at every look.
void LetNewsAge(bool letAge);
// After a wait for another program: the next look takes the news, however
// short the wait was.
void NewsMayBeOld();
// The host path of the directory a path names, for a change of directory:
// 0 and the drive's new current directory recorded, or the DOS error.
uint16_t ChangeDirectory(std::string_view path);

// DOS find-first matching of one name against a pattern with * and ?:
// name and extension matched apart, * filling the rest of its part, ? also
// matching the end of a part; letters without case.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);
bool HasWildcards(std::string_view name);

}  // namespace quor
