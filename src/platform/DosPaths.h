// DOS paths on a Linux file system: drive letters mapped onto host
// directories (QUOR_DRIVE_C, or inferred from the board directory), each
// drive's current directory, names found without regard to case, and the
// find-first wildcards. A host path (beginning with '/', or relative) is
// accepted as well; '\' and '/' both separate components.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

constexpr uint16_t IoInvalidDrive = 15;

using PathComponents = std::vector<std::string>;

// A path taken apart: the host directory it starts from and the components
// below it, already normalised. The platform's own files use it.
struct ParsedPath {
  uint16_t IoResult;
  std::string Base;
  PathComponents Parts;
  char Drive;    // the DOS drive the path lies on, or 0 for a host path
  bool DosForm;  // Parts are below the drive's root
};

// Where a path leads on this machine.
struct ResolvedPath {
  uint16_t IoResult;     // 0; 3 when a directory on the way is missing; 15 for a drive not mapped
  std::string HostPath;  // the host path, the missing part spelled as given
  bool Exists;           // the whole path names an existing entry
  char Drive;            // the drive letter the path names, or 0
  bool Regular;          // the lookup saw a regular file there itself, not a link
};

// Takes the drive mappings of the environment (QUOR_DRIVE_A .. QUOR_DRIVE_Z)
// into Files and forgets any inferred one; no drive is current.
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
// Whether two host paths lead to the same directory.
bool SameDirectory(const std::string& a, const std::string& b);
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
