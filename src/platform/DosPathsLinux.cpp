// The system's half of DOS paths on Linux: drives are host directories
// (QUOR_DRIVE_C, or inferred from where the board lies), and every name is
// found without regard to case, as the board's own file system does: an
// exact spelling first, else a directory listing kept while the directory
// stands unchanged, each directory walked once for the run.
#include "platform/DosPathsSystem.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedFiles.h"

namespace quor {

std::string SysJoin(const std::string& base, std::string_view name) {
  std::string path = base;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Letters compared without case, as the board's own file system does.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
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
  listing.Names.clear();
  while (dirent* entry = readdir(entries)) {
    std::string_view found = entry->d_name;
    if (found == "." || found == "..") continue;
    listing.Names.emplace_back(found);
  }
  closedir(entries);
  std::sort(listing.Names.begin(), listing.Names.end(), [](const std::string& a, const std::string& b) {
    const int order = CompareNoCase(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  listing.ChangedNs = changed;
  listing.Settled = Nanoseconds(now) - changed >= static_cast<int64_t>(Files.ListingSettleMs) * 1000000;
  return true;
}

// The first spelling in byte order that differs from `name` only in case.
std::optional<std::string> LookUp(const KeptListing& listing, std::string_view name) {
  auto at = std::lower_bound(listing.Names.begin(), listing.Names.end(), name,
                             [](const std::string& entry, std::string_view key) { return CompareNoCase(entry, key) < 0; });
  if (at == listing.Names.end() || CompareNoCase(*at, name) != 0) return std::nullopt;
  return *at;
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
std::optional<std::string> FindOtherSpelling(const std::string& dir, const std::string& name) {
  if (auto kept = Files.Listings.find(dir); kept != Files.Listings.end()) {
    if (std::optional<std::string> found = LookUp(kept->second, name)) {
      if (EntryExists(SysJoin(dir, *found))) return found;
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
  if (EntryExists(SysJoin(dir, name))) return name;
  return FindOtherSpelling(dir, name);
}

std::string HostCurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// Where a walk that stopped at part `at` leads: the rest of the path
// spelled as given.
ResolvedPath Stopped(const ParsedPath& parsed, std::string current, size_t at, uint16_t ioResult) {
  ResolvedPath resolved{};
  resolved.Drive = parsed.Drive;
  for (size_t j = at; j < parsed.Parts.size(); ++j) current = SysJoin(current, parsed.Parts[j]);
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
    current = SysJoin(current, *found);
    if (!IsDirectory(current)) return Stopped(parsed, current, i + 1, IoPathNotFound);
  }
  if (keep && count > 0) {
    kept.HostPath = current;
    Files.KeptDirectories[DirectoryKey(parsed, count)] = std::move(kept);
  }
  return std::nullopt;
}

}  // namespace

// The directory of all parts but the last is walked once for the run; the
// last part is looked up in it each time. A name that is not there sends
// the walk back over the directory when the directory itself has gone.
ResolvedPath SysWalk(const ParsedPath& parsed) {
  ResolvedPath resolved{};
  resolved.Drive = parsed.Drive;
  if (parsed.Parts.empty()) {
    resolved.HostPath = parsed.Base;
    resolved.Exists = IsDirectory(parsed.Base);
    return resolved;
  }
  const size_t count = parsed.Parts.size() - 1;
  const std::string key = DirectoryKey(parsed, count);
  std::string dir;
  bool fromKept = false;
  if (auto kept = Files.KeptDirectories.find(key); kept != Files.KeptDirectories.end()) {
    if (KeptDirectoryHolds(kept->second)) {
      dir = kept->second.HostPath;
      fromKept = true;
    } else {
      Files.KeptDirectories.erase(kept);
    }
  }
  if (!fromKept) {
    if (std::optional<ResolvedPath> stopped = WalkDirectories(parsed, count, dir)) return *stopped;
  }
  const std::string& name = parsed.Parts.back();
  std::string exact = SysJoin(dir, name);
  if (CanBeHostName(name) && EntryExists(exact)) {
    resolved.HostPath = std::move(exact);
    resolved.Exists = true;
    return resolved;
  }
  std::optional<std::string> found = CanBeHostName(name) ? FindOtherSpelling(dir, name) : std::nullopt;
  if (!found && fromKept && !IsDirectory(dir)) {
    // Removed or renamed since: walked again, to say where the path ends.
    Files.KeptDirectories.erase(key);
    return SysWalk(parsed);
  }
  resolved.HostPath = found ? SysJoin(dir, *found) : std::move(exact);
  resolved.Exists = found.has_value();
  return resolved;
}

std::string SysDriveRoot(char drive) {
  return drive >= 'A' && drive <= 'Z' ? Files.DriveRoots[drive - 'A'] : std::string();
}

bool SysHostRooted(std::string_view path) {
  return !path.empty() && path[0] == '/';
}

ParsedPath SysParseHostPath(std::string_view path) {
  ParsedPath parsed{};
  parsed.Parts.reserve(16);
  parsed.Base = "/";
  if (path.empty() || !IsPathSeparator(path[0])) AppendComponents(parsed.Parts, HostCurrentDirectory());
  AppendComponents(parsed.Parts, path);
  return parsed;
}

HostEntry SysLook(const std::string& hostPath) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) != 0) return HostEntry::Missing;
  return S_ISDIR(info.st_mode) ? HostEntry::Directory : HostEntry::File;
}

bool SysEntryExists(const std::string& hostPath) {
  return EntryExists(hostPath);
}

bool SysCanEnter(const std::string& hostPath) {
  return access(hostPath.c_str(), X_OK) == 0;
}

std::string SysRealPath(const std::string& hostPath) {
  char* real = realpath(hostPath.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string path = real;
  free(real);
  return path;
}

bool SysAnyEntryMatches(const std::string& hostDir, std::string_view pattern) {
  DIR* listing = opendir(hostDir.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (MatchesDosPattern(pattern, name)) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}

}  // namespace quor
