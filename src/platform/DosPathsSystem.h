// The system's half of DOS paths, which each system implements in its own
// file (DosPathsLinux.cpp, DosPathsWindows.cpp): what a drive's root is, how
// a host path is taken apart and joined, how a path is walked to what it
// names, and what the host's directories hold. Only the platform's own
// files call these; the rest of the program asks DosPaths.h and FileChecks.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PathRecords.h"

namespace quor {

// Shared (DosPaths.cpp): both separators split, "." is dropped and ".."
// takes back the last component but never goes above the start, so that a
// path stays inside the root it is taken from.
bool IsPathSeparator(char c);
char UpperAscii(char c);
void AppendComponents(PathComponents& into, std::string_view path);

// The host directory a drive's paths start from; empty when the drive is
// not there.
std::string SysDriveRoot(char drive);
// QUOR_DRIVE_x as the environment holds it, in UTF-8; empty when unset.
std::string SysDriveSetting(char drive);
// A board directory as typed, made whole where typed paths are the host's
// own whatever their form (Windows); empty where a path typed in DOS form
// is a DOS path, drives mapped, as the board's own are (Linux).
std::string SysHostsOwnBoardDir(std::string_view typed);
// True for a path that is the host's own whichever drive is current.
bool SysHostRooted(std::string_view path);
// A host path: absolute, or relative to the process's current directory.
ParsedPath SysParseHostPath(std::string_view path);
// A name appended to a host directory.
std::string SysJoin(const std::string& base, std::string_view name);
// Where a parsed path leads (its IoResult already 0): the spelling found on
// the host, and whether it is there.
ResolvedPath SysWalk(const ParsedPath& parsed);

enum class HostEntry : uint8_t { Missing, File, Directory };
// What a host path names, links followed.
HostEntry SysLook(const std::string& hostPath);
// What the entry itself is (a link not followed): missing, a regular file,
// or anything else, even a link that leads nowhere. Regular only where the
// system tells it as cheaply as that the entry is there.
enum class EntryItself : uint8_t { Missing, Regular, Other };
EntryItself SysEntryAt(const std::string& hostPath);
// True for a directory this process may make its current one.
bool SysCanEnter(const std::string& hostPath);
// The host path with every link resolved; empty when it cannot be had.
std::string SysRealPath(const std::string& hostPath);
// Lets go of what the system holds for the run's listings and watched
// entries (a new run, or the end of this one); `inTheBackground`: without
// waiting for the system to finish with it (DosPaths.h's ForgetListings).
void SysForgetListings(bool inTheBackground = false);
// Zeroes what the half keeps for the run (its PathCaches), once its watches
// are let go: a new run.
void SysResetCaches();
// DosPaths.h's WatchPath and PathUnchangedSince.
uint64_t SysWatchPath(const std::string& hostPath);
bool SysPathUnchangedSince(const std::string& hostPath, uint64_t mark);
// True when at least one entry of the host directory (neither "." nor "..")
// matches the find-first pattern.
bool SysAnyEntryMatches(const std::string& hostDir, std::string_view pattern);

}  // namespace quor
