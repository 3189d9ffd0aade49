// DOS paths on any system: drives and their current directories, paths
// taken apart, the drive inferred from where the board lies, and the
// find-first patterns. What the host's file system says comes from the
// system's half (DosPathsSystem.h).
#include "platform/DosPaths.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DosPathsSystem.h"

namespace quor {

PathsState Paths;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Capitals only: callers fold the letter first, and -1 must not be used as an index.
int DriveIndex(char drive) {
  return drive >= 'A' && drive <= 'Z' ? drive - 'A' : -1;
}

// The form kept in Files.DriveDirs: no drive letter, no leading '\', and empty for the root. Parse
// splits it again with AppendComponents.
std::string JoinDos(const PathComponents& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined.push_back('\\');
    joined += part;
  }
  return joined;
}

// A path that means the same whatever the current drive and directories.
bool IsAbsolute(std::string_view path) {
  if (DriveOf(path) != 0) return path.size() > 2 && IsPathSeparator(path[2]);
  return SysHostRooted(path);
}

ParsedPath Parse(std::string_view path) {
  if (HostsOwnPath(path)) return SysParseHostPath(path);
  char drive = DriveOf(path);
  std::string_view rest = path;
  if (drive != 0) {
    rest = path.substr(2);
  } else if (Paths.CurrentDrive != 0 && !SysHostRooted(path)) {
    // Rooted at '\' or relative: on the current drive, as DOS takes it.
    drive = Paths.CurrentDrive;
  }
  if (drive == 0) return SysParseHostPath(path);

  ParsedPath parsed{};
  parsed.Components.reserve(16);
  parsed.Drive = drive;
  parsed.Root = SysDriveRoot(drive);
  if (parsed.Root.empty()) {
    parsed.IoResult = IoInvalidDrive;
    return parsed;
  }
  parsed.DosForm = true;
  if (rest.empty() || !IsPathSeparator(rest[0])) AppendComponents(parsed.Components, Paths.DriveDirs[DriveIndex(drive)]);
  AppendComponents(parsed.Components, rest);
  return parsed;
}

// An absolute path taken apart; one in the directory of the last is the
// last one's parse with the name put in place of its last part, so that a
// board's bases cost no parse of their own.
const ParsedPath& ParseAbsolute(std::string_view path) {
  KeptParse& kept = Paths.LastParse;
  size_t cut = path.size();
  while (cut > 0 && !IsPathSeparator(path[cut - 1])) --cut;
  const std::string_view dir = path.substr(0, cut);
  const std::string_view name = path.substr(cut);
  // A name that is no component of its own, or a drive's ("C:X"), is taken apart whole.
  const bool plainName = cut > 0 && !name.empty() && name != "." && name != "..";
  if (plainName && kept.Valid && kept.DriveGeneration == Paths.DriveGeneration && kept.Directory == dir) {
    kept.Parsed.Components.back().assign(name);
    return kept.Parsed;
  }
  kept.Parsed = Parse(path);
  ++kept.Generation;
  kept.Directory.assign(dir);
  kept.DriveGeneration = Paths.DriveGeneration;
  kept.Valid = plainName && kept.Parsed.IoResult == 0 && !kept.Parsed.Components.empty() &&
               kept.Parsed.Components.back() == name;
  return kept.Parsed;
}

ResolvedPath Walk(const ParsedPath& parsed) {
  if (parsed.IoResult != 0) return ResolvedPath{.IoResult = parsed.IoResult, .HostPath = {}, .Exists = false, .Drive = parsed.Drive, .Regular = false};
  return SysWalk(parsed);
}

bool MatchPart(std::string_view pattern, std::string_view part) {
  size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;  // also matches the end of the part
      continue;
    }
    if (j >= part.size() || UpperAscii(p) != UpperAscii(part[j])) return false;
    ++j;
  }
  return j == part.size();
}

// The last dot counts, so "A.B.TXT" splits into "A.B" and "TXT". A name without a dot has an empty
// extension.
void SplitAtDot(std::string_view s, std::string_view& base, std::string_view& ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    base = s;
    ext = {};
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

}  // namespace

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void AppendComponents(PathComponents& into, std::string_view path) {
  size_t start = 0;
  // With start equal to the size, as after a trailing separator, one more round runs; substr
  // accepts that position and the empty part is dropped.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!into.empty()) into.pop_back();
    } else if (!part.empty() && part != ".") {
      into.emplace_back(part);
    }
    start = end + 1;
  }
}

void ResetPaths() {
  SysForgetListings();
  SysResetCaches();
  Paths = PathsState{};
  MapDrivesFromEnvironment();
}

void MapDrivesFromEnvironment() {
  for (int i = 0; i < 26; ++i) {
    Paths.DriveRoots[i] = SysDriveSetting(static_cast<char>('A' + i));
    Paths.DriveDirs[i].clear();
  }
  Paths.CurrentDrive = 0;
  ++Paths.DriveGeneration;
}

char DriveOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  char letter = UpperAscii(path[0]);
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

bool DriveMapped(char drive) {
  return DriveIndex(UpperAscii(drive)) >= 0 && !SysDriveRoot(UpperAscii(drive)).empty();
}

std::string InferredDriveRoot(std::string_view boardHostDir, std::string_view storedPath) {
  if (DriveOf(storedPath) == 0) return {};
  std::string_view rest = storedPath.substr(2);
  if (rest.empty() || !IsPathSeparator(rest[0])) return {};  // relative to the drive's directory
  PathComponents stored;
  AppendComponents(stored, rest);
  const ParsedPath board = SysParseHostPath(boardHostDir);
  const size_t most = std::min(board.Components.size(), stored.size());
  for (size_t k = most; k >= 1; --k) {
    const size_t from = board.Components.size() - k;
    bool same = true;
    for (size_t i = 0; i < k && same; ++i) same = EqualNoCase(board.Components[from + i], stored[i]);
    if (!same) continue;
    std::string root = board.Root;
    for (size_t i = 0; i < from; ++i) root = SysJoin(root, board.Components[i]);
    return root;
  }
  // A board at the root of its drive (or share) stood at the root of the
  // stored one.
  return board.Components.empty() ? board.Root : std::string();
}

std::vector<std::string> BoardHostDirs(std::string_view boardDir) {
  const ResolvedPath board = ResolvePath(boardDir);
  if (!board.Exists) return {};
  std::vector<std::string> dirs = {board.HostPath};
  const std::string real = SysRealPath(board.HostPath);
  if (!real.empty()) {
    // Compared as components, so that a trailing or doubled separator alone doesn't add a second
    // directory.
    PathComponents typed, resolved;
    AppendComponents(typed, board.HostPath);
    AppendComponents(resolved, real);
    if (typed != resolved) dirs.push_back(real);
  }
  return dirs;
}

std::string TakeBoardDirectory(std::string_view typed) {
  std::string whole = SysHostsOwnBoardDir(typed);
  if (whole.empty()) return std::string(typed);
  Paths.HostBoardDir = whole;
  while (Paths.HostBoardDir.size() > 1 && IsPathSeparator(Paths.HostBoardDir.back()) &&
         Paths.HostBoardDir[Paths.HostBoardDir.size() - 2] != ':') {
    Paths.HostBoardDir.pop_back();
  }
  return whole;
}

bool HostsOwnPath(std::string_view path) {
  const std::string& dir = Paths.HostBoardDir;
  if (dir.empty() || path.size() < dir.size()) return false;
  for (size_t i = 0; i < dir.size(); ++i) {
    const bool separators = IsPathSeparator(dir[i]) && IsPathSeparator(path[i]);
    if (!separators && UpperAscii(dir[i]) != UpperAscii(path[i])) return false;
  }
  return path.size() == dir.size() || IsPathSeparator(path[dir.size()]) || IsPathSeparator(dir.back());
}

void MapDrive(char drive, std::string_view hostRoot) {
  const int index = DriveIndex(UpperAscii(drive));
  if (index >= 0) Paths.DriveRoots[index] = hostRoot;
  ++Paths.DriveGeneration;
}

bool SelectDrive(char drive) {
  if (!DriveMapped(drive)) return false;
  Paths.CurrentDrive = UpperAscii(drive);
  return true;
}

ResolvedPath ResolvePath(std::string_view path) {
  for (size_t i = 0; i < Paths.KeptPathCount; ++i) {
    const KeptPath& kept = Paths.KeptPaths[i];
    if (kept.Path != path) continue;
    if (const EntryItself entry = SysEntryAt(kept.HostPath); entry != EntryItself::Missing) {
      return ResolvedPath{.IoResult = 0,
                          .HostPath = kept.HostPath,
                          .Exists = true,
                          .Drive = DriveOf(path),
                          .Regular = entry == EntryItself::Regular};
    }
  }
  const bool absolute = IsAbsolute(path);
  ResolvedPath resolved = absolute ? Walk(ParseAbsolute(path)) : Walk(Parse(path));
  if (resolved.IoResult == 0 && resolved.Exists && absolute) {
    // A few are enough for one base's files; a walk that never forgets
    // (the pending count) must not search an ever longer list. The oldest
    // gives way, its strings' room used again.
    KeptPath& kept = Paths.KeptPaths[Paths.KeptPathNext];
    Paths.KeptPathNext = (Paths.KeptPathNext + 1) % KeptPathsMost;
    Paths.KeptPathCount = std::min(Paths.KeptPathCount + 1, KeptPathsMost);
    kept.Path.assign(path);
    kept.HostPath.assign(resolved.HostPath);
  }
  return resolved;
}

void ForgetKeptPaths() {
  Paths.KeptPathCount = 0;
  Paths.KeptPathNext = 0;
}

void ForgetListings(bool inTheBackground) {
  SysForgetListings(inTheBackground);
}

uint64_t WatchPath(const std::string& hostPath) {
  return SysWatchPath(hostPath);
}

bool PathUnchangedSince(const std::string& hostPath, uint64_t mark) {
  return SysPathUnchangedSince(hostPath, mark);
}

void LetNewsAge(bool letAge) {
  Paths.NewsMayAge = letAge;
}

void NewsMayBeOld() {
  Paths.NewsTakenTick = -1;
}

uint16_t ChangeDirectory(std::string_view path) {
  if (path.empty()) return 0;
  // The host's own path selects no drive of the board's.
  if (char drive = HostsOwnPath(path) ? 0 : DriveOf(path); drive != 0) {
    if (!SelectDrive(drive)) return IoInvalidDrive;
    if (path.size() == 2) return 0;
  }
  const ParsedPath parsed = Parse(path);
  const ResolvedPath resolved = Walk(parsed);
  if (resolved.IoResult != 0) return resolved.IoResult == IoInvalidDrive ? IoInvalidDrive : IoPathNotFound;
  if (!resolved.Exists || SysLook(resolved.HostPath) != HostEntry::Directory || !SysCanEnter(resolved.HostPath)) {
    return IoPathNotFound;
  }
  // A host path has no drive whose directory DOS would remember.
  if (parsed.DosForm) Paths.DriveDirs[DriveIndex(parsed.Drive)] = JoinDos(parsed.Components);
  return 0;
}

// Both parts must match: "*.*" matches "README", whose empty extension satisfies '*', while "*"
// alone has an empty extension and so doesn't match "A.TXT".
bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  std::string_view patternBase, patternExt, nameBase, nameExt;
  SplitAtDot(pattern, patternBase, patternExt);
  SplitAtDot(name, nameBase, nameExt);
  return MatchPart(patternBase, nameBase) && MatchPart(patternExt, nameExt);
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace quor
