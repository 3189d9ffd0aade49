// DOS paths on a Linux file system: drive mapping, current directories,
// case-insensitive lookup and find-first patterns.
#include "platform/DosPaths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedFiles.h"

namespace quor {

namespace {

using Components = std::vector<std::string>;

constexpr size_t KeptPathsMost = 4;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

int DriveIndex(char drive) {
  return drive >= 'A' && drive <= 'Z' ? drive - 'A' : -1;
}

// Splits on both separators; "." is dropped and ".." takes back the last
// component but never goes above the start, so a path stays inside the
// root it is taken from.
void AppendComponents(Components& into, std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!into.empty()) into.pop_back();
    } else if (!part.empty() && part != ".") {
      into.emplace_back(part);
    }
    start = end + 1;
  }
}

std::string Join(const std::string& base, std::string_view name) {
  std::string path = base;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::string JoinDos(const Components& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined.push_back('\\');
    joined += part;
  }
  return joined;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

enum class Entry : uint8_t { Missing, Regular, Other };

// What is at the path itself (a link is not followed).
Entry EntryAt(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return Entry::Missing;
  return S_ISREG(info.st_mode) ? Entry::Regular : Entry::Other;
}

bool EntryExists(const std::string& path) {
  return EntryAt(path) != Entry::Missing;
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The later of the directory's modification and change times: either moves
// when an entry is made, removed or renamed, and the change time cannot be
// set back.
bool DirectoryChangedNs(const std::string& dir, int64_t& changed) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) return false;
  changed = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
  return true;
}

bool ReadListing(const std::string& dir, KeptListing& listing) {
  // The time is taken before the entries: a change while they are read
  // shows as a later change time at the next look.
  int64_t changed = 0;
  if (!DirectoryChangedNs(dir, changed)) return false;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  DIR* entries = opendir(dir.c_str());
  if (entries == nullptr) return false;
  // Each name beside its letters in capitals, as the board's own file system
  // compares names: sorted on those, then on the name's bytes, and looked up
  // by them, at the cost of comparing bytes (a directory may hold many
  // thousand names).
  std::vector<std::string> names, keys;
  while (dirent* entry = readdir(entries)) {
    std::string_view found = entry->d_name;
    if (found == "." || found == "..") continue;
    names.emplace_back(found);
    keys.emplace_back(found);
    for (char& c : keys.back()) c = Upper(c);
  }
  closedir(entries);
  // The first eight bytes of a key as one number go first: most keys part there.
  struct Sorted {
    uint64_t Lead;
    size_t Index;
  };
  std::vector<Sorted> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) {
    uint64_t lead = 0;
    for (size_t k = 0; k < 8; ++k) lead = lead << 8 | (k < keys[i].size() ? static_cast<uint8_t>(keys[i][k]) : 0);
    order[i] = {lead, i};
  }
  std::sort(order.begin(), order.end(), [&](const Sorted& a, const Sorted& b) {
    if (a.Lead != b.Lead) return a.Lead < b.Lead;
    const int byKey = keys[a.Index].compare(keys[b.Index]);
    return byKey != 0 ? byKey < 0 : names[a.Index] < names[b.Index];
  });
  listing.Names.clear();
  listing.Keys.clear();
  listing.Names.reserve(order.size());
  listing.Keys.reserve(order.size());
  for (const Sorted& at : order) {
    listing.Names.push_back(std::move(names[at.Index]));
    listing.Keys.push_back(std::move(keys[at.Index]));
  }
  listing.ChangedNs = changed;
  listing.Settled = Nanoseconds(now) - changed >= static_cast<int64_t>(Files.ListingSettleMs) * 1000000;
  return true;
}

// The first spelling in byte order that differs from `name` only in case.
std::optional<std::string> LookUp(const KeptListing& listing, std::string_view name) {
  std::string key(name);
  for (char& c : key) c = Upper(c);
  const auto at = std::lower_bound(listing.Keys.begin(), listing.Keys.end(), key);
  if (at == listing.Keys.end() || *at != key) return std::nullopt;
  return listing.Names[static_cast<size_t>(at - listing.Keys.begin())];
}

// True when the directory cannot have gained an entry since it was read.
bool ListingStillHolds(const std::string& dir, const KeptListing& listing) {
  int64_t changed = 0;
  return listing.Settled && DirectoryChangedNs(dir, changed) && changed == listing.ChangedNs;
}

// No host name holds a NUL: the system would see only the part before it.
bool CanBeHostName(std::string_view name) {
  return name.find('\0') == std::string_view::npos;
}

// The first spelling (in byte order) of `name` in `dir` that differs from it
// only in case, the exact one having been looked for. The directory is read
// again only when the kept listing lacks the name and may be out of date:
// the board may create a file meanwhile.
// `seen`: what the kept listing's spelling was found to be, when it was looked at.
std::optional<std::string> FindOtherSpelling(const std::string& dir, const std::string& name, Entry& seen) {
  seen = Entry::Missing;
  if (auto kept = Files.Listings.find(dir); kept != Files.Listings.end()) {
    if (std::optional<std::string> found = LookUp(kept->second, name)) {
      seen = EntryAt(Join(dir, *found));
      if (seen != Entry::Missing) return found;
    } else if (ListingStillHolds(dir, kept->second)) {
      return std::nullopt;
    }
  }
  KeptListing& listing = Files.Listings[dir];
  if (!ReadListing(dir, listing)) {
    Files.Listings.erase(dir);
    return std::nullopt;
  }
  return LookUp(listing, name);
}

// The spelling of `name` in `dir`: the exact one when it exists, else the
// first that differs only in case.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
  if (!CanBeHostName(name)) return std::nullopt;
  if (EntryExists(Join(dir, name))) return name;
  Entry seen = Entry::Missing;
  return FindOtherSpelling(dir, name, seen);
}

// A path that means the same whatever the current drive and directories.
bool IsAbsolute(std::string_view path) {
  if (DriveOf(path) != 0) return path.size() > 2 && IsSeparator(path[2]);
  return !path.empty() && path[0] == '/';
}

// A path taken apart: the host directory it starts from and the components
// below it, already normalised.
struct ParsedPath {
  uint16_t IoResult;
  std::string Base;
  Components Parts;
  char Drive;     // the DOS drive the path lies on, or 0 for a host path
  bool DosForm;   // Parts are below the drive's root
};

std::string HostCurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

ParsedPath Parse(std::string_view path) {
  ParsedPath parsed{};
  parsed.Parts.reserve(16);
  char drive = DriveOf(path);
  std::string_view rest = path;
  if (drive != 0) {
    rest = path.substr(2);
  } else if (Files.CurrentDrive != 0 && (path.empty() || path[0] != '/')) {
    // Rooted at '\' or relative: on the current drive, as DOS takes it.
    drive = Files.CurrentDrive;
  }

  if (drive != 0) {
    parsed.Drive = drive;
    if (!DriveMapped(drive)) {
      parsed.IoResult = IoInvalidDrive;
      return parsed;
    }
    parsed.DosForm = true;
    parsed.Base = Files.DriveRoots[DriveIndex(drive)];
    if (rest.empty() || !IsSeparator(rest[0])) {
      AppendComponents(parsed.Parts, Files.DriveDirs[DriveIndex(drive)]);
    }
    AppendComponents(parsed.Parts, rest);
    return parsed;
  }

  // A host path: absolute, or relative to the host's current directory.
  parsed.Base = "/";
  if (path.empty() || !IsSeparator(path[0])) AppendComponents(parsed.Parts, HostCurrentDirectory());
  AppendComponents(parsed.Parts, path);
  return parsed;
}

// Where a walk that stopped at part `at` leads: the rest of the path
// spelled as given.
ResolvedPath Stopped(const ParsedPath& parsed, std::string current, size_t at, uint16_t ioResult) {
  ResolvedPath resolved{};
  resolved.Drive = parsed.Drive;
  for (size_t j = at; j < parsed.Parts.size(); ++j) current = Join(current, parsed.Parts[j]);
  resolved.HostPath = current;
  resolved.IoResult = ioResult;
  return resolved;
}

// The directory of the path's first `count` parts, as it was asked for.
std::string DirectoryKey(const ParsedPath& parsed, size_t count) {
  std::string key;
  key.reserve(255);
  key = parsed.Base;
  for (size_t i = 0; i < count; ++i) {
    if (key.empty() || key.back() != '/') key.push_back('/');
    key += parsed.Parts[i];
  }
  return key;
}

// A kept directory still leads where a walk would: no directory in which a
// component was found in another case has changed since.
bool KeptDirectoryHolds(const KeptDirectory& kept) {
  for (size_t i = 0; i < kept.CaseFoundIn.size(); ++i) {
    int64_t changed = 0;
    if (!DirectoryChangedNs(kept.CaseFoundIn[i], changed) || changed != kept.CaseFoundChangedNs[i]) return false;
  }
  return true;
}

// Walks the path's first `count` parts component by component, each a
// directory. The directory is kept for the run unless a component was found
// in another case in a directory that has not stood unchanged a while.
std::optional<ResolvedPath> WalkDirectories(const ParsedPath& parsed, size_t count, std::string& current) {
  current = parsed.Base;
  KeptDirectory kept;
  bool keep = true;
  for (size_t i = 0; i < count; ++i) {
    std::optional<std::string> found = FindEntry(current, parsed.Parts[i]);
    if (!found) return Stopped(parsed, current, i, IoPathNotFound);
    if (*found != parsed.Parts[i]) {
      const auto listing = Files.Listings.find(current);
      if (listing == Files.Listings.end() || !listing->second.Settled) {
        keep = false;
      } else {
        kept.CaseFoundIn.push_back(current);
        kept.CaseFoundChangedNs.push_back(listing->second.ChangedNs);
      }
    }
    current = Join(current, *found);
    if (!IsDirectory(current)) return Stopped(parsed, current, i + 1, IoPathNotFound);
  }
  if (keep && count > 0) {
    kept.HostPath = current;
    Files.KeptDirectories[DirectoryKey(parsed, count)] = std::move(kept);
  }
  return std::nullopt;
}

// The directory of all parts but the last is walked once for the run; the
// last part is looked up in it each time. A name that is not there sends
// the walk back over the directory when the directory itself has gone.
ResolvedPath Walk(const ParsedPath& parsed) {
  ResolvedPath resolved{};
  resolved.Drive = parsed.Drive;
  resolved.IoResult = parsed.IoResult;
  if (parsed.IoResult != 0) return resolved;
  if (parsed.Parts.empty()) {
    resolved.HostPath = parsed.Base;
    resolved.Exists = IsDirectory(parsed.Base);
    return resolved;
  }
  const size_t count = parsed.Parts.size() - 1;
  const std::string key = DirectoryKey(parsed, count);
  std::string walked;
  const std::string* hostDir = &walked;
  bool fromKept = false;
  if (auto kept = Files.KeptDirectories.find(key); kept != Files.KeptDirectories.end()) {
    if (KeptDirectoryHolds(kept->second)) {
      hostDir = &kept->second.HostPath;
      fromKept = true;
    } else {
      Files.KeptDirectories.erase(kept);
    }
  }
  if (!fromKept) {
    if (std::optional<ResolvedPath> stopped = WalkDirectories(parsed, count, walked)) return *stopped;
  }
  const std::string& dir = *hostDir;
  const std::string& name = parsed.Parts.back();
  std::string exact = Join(dir, name);
  // What the look saw spares the open a look of its own.
  if (const Entry entry = CanBeHostName(name) ? EntryAt(exact) : Entry::Missing; entry != Entry::Missing) {
    resolved.HostPath = std::move(exact);
    resolved.Exists = true;
    resolved.Regular = entry == Entry::Regular;
    return resolved;
  }
  Entry seen = Entry::Missing;
  std::optional<std::string> found = CanBeHostName(name) ? FindOtherSpelling(dir, name, seen) : std::nullopt;
  if (!found && fromKept && !IsDirectory(dir)) {
    // Removed or renamed since: walked again, to say where the path ends.
    Files.KeptDirectories.erase(key);
    return Walk(parsed);
  }
  resolved.HostPath = found ? Join(dir, *found) : std::move(exact);
  resolved.Exists = found.has_value();
  resolved.Regular = found && seen == Entry::Regular;
  return resolved;
}

bool MatchPart(std::string_view pattern, std::string_view part) {
  size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;  // also matches the end of the part
      continue;
    }
    if (j >= part.size() || Upper(p) != Upper(part[j])) return false;
    ++j;
  }
  return j == part.size();
}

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

void MapDrivesFromEnvironment() {
  std::string name = "QUOR_DRIVE_A";
  for (int i = 0; i < 26; ++i) {
    name.back() = static_cast<char>('A' + i);
    const char* value = std::getenv(name.c_str());
    Files.DriveRoots[i] = value != nullptr ? value : "";
    Files.DriveDirs[i].clear();
  }
  Files.CurrentDrive = 0;
}

char DriveOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  char letter = Upper(path[0]);
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

bool DriveMapped(char drive) {
  int index = DriveIndex(Upper(drive));
  return index >= 0 && !Files.DriveRoots[index].empty();
}

std::string InferredDriveRoot(std::string_view boardHostDir, std::string_view storedPath) {
  if (DriveOf(storedPath) == 0) return {};
  std::string_view rest = storedPath.substr(2);
  if (rest.empty() || !IsSeparator(rest[0])) return {};  // relative to the drive's directory
  Components stored;
  AppendComponents(stored, rest);
  Components board;
  AppendComponents(board, boardHostDir);
  size_t most = std::min(board.size(), stored.size());
  for (size_t k = most; k >= 1; --k) {
    size_t from = board.size() - k;
    bool same = true;
    for (size_t i = 0; i < k && same; ++i) same = EqualNoCase(board[from + i], stored[i]);
    if (!same) continue;
    std::string root = "/";
    for (size_t i = 0; i < from; ++i) root = Join(root, board[i]);
    return root;
  }
  return {};
}

std::vector<std::string> BoardHostDirs(std::string_view boardDir) {
  const ResolvedPath board = ResolvePath(boardDir);
  if (!board.Exists) return {};
  std::vector<std::string> dirs = {board.HostPath};
  if (char* real = realpath(board.HostPath.c_str(), nullptr)) {
    Components typed, resolved;
    AppendComponents(typed, board.HostPath);
    AppendComponents(resolved, real);
    if (typed != resolved) dirs.emplace_back(real);
    free(real);
  }
  return dirs;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

void MapDrive(char drive, std::string_view hostRoot) {
  const int index = DriveIndex(Upper(drive));
  if (index >= 0) Files.DriveRoots[index] = hostRoot;
}

bool SelectDrive(char drive) {
  if (!DriveMapped(drive)) return false;
  Files.CurrentDrive = Upper(drive);
  return true;
}

ResolvedPath ResolvePath(std::string_view path) {
  for (const KeptPath& kept : Files.KeptPaths) {
    if (kept.Path != path) continue;
    if (const Entry entry = EntryAt(kept.HostPath); entry != Entry::Missing) {
      return ResolvedPath{0, kept.HostPath, true, DriveOf(path), entry == Entry::Regular};
    }
  }
  ResolvedPath resolved = Walk(Parse(path));
  if (resolved.IoResult == 0 && resolved.Exists && IsAbsolute(path)) {
    // A few are enough for one base's files; a walk that never forgets
    // (the pending count) must not search an ever longer list.
    if (Files.KeptPaths.size() >= KeptPathsMost) Files.KeptPaths.erase(Files.KeptPaths.begin());
    Files.KeptPaths.push_back({std::string(path), resolved.HostPath});
  }
  return resolved;
}

void ForgetKeptPaths() {
  Files.KeptPaths.clear();
}

uint16_t ChangeDirectory(std::string_view path) {
  if (path.empty()) return 0;
  if (char drive = DriveOf(path); drive != 0) {
    if (!SelectDrive(drive)) return IoInvalidDrive;
    if (path.size() == 2) return 0;
  }
  ParsedPath parsed = Parse(path);
  ResolvedPath resolved = Walk(parsed);
  if (resolved.IoResult != 0) return resolved.IoResult == IoInvalidDrive ? IoInvalidDrive : IoPathNotFound;
  if (!resolved.Exists || !IsDirectory(resolved.HostPath) ||
      access(resolved.HostPath.c_str(), X_OK) != 0) {
    return IoPathNotFound;
  }
  // A host path has no drive whose directory DOS would remember.
  if (parsed.DosForm) Files.DriveDirs[DriveIndex(parsed.Drive)] = JoinDos(parsed.Parts);
  return 0;
}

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
