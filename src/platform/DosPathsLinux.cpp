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

// What is at the path itself (a link is not followed).
EntryItself EntryAt(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return EntryItself::Missing;
  return S_ISREG(info.st_mode) ? EntryItself::Regular : EntryItself::Other;
}

bool EntryExists(const std::string& path) {
  return EntryAt(path) != EntryItself::Missing;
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
    for (char& c : keys.back()) c = UpperAscii(c);
  }
  closedir(entries);
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int byKey = keys[a].compare(keys[b]);
    return byKey != 0 ? byKey < 0 : names[a] < names[b];
  });
  listing.Names.clear();
  listing.Keys.clear();
  listing.Names.reserve(order.size());
  listing.Keys.reserve(order.size());
  for (const size_t at : order) {
    listing.Names.push_back(std::move(names[at]));
    listing.Keys.push_back(std::move(keys[at]));
  }
  listing.ChangedNs = changed;
  listing.Settled = Nanoseconds(now) - changed >= static_cast<int64_t>(Files.ListingSettleMs) * 1000000;
  return true;
}

// The first spelling in byte order that differs from `name` only in case.
std::optional<std::string> LookUp(const KeptListing& listing, std::string_view name) {
  std::string key(name);
  for (char& c : key) c = UpperAscii(c);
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
std::optional<std::string> FindOtherSpelling(const std::string& dir, const std::string& name, EntryItself& seen) {
  seen = EntryItself::Missing;
  if (auto kept = Files.Listings.find(dir); kept != Files.Listings.end()) {
    if (std::optional<std::string> found = LookUp(kept->second, name)) {
      seen = EntryAt(SysJoin(dir, *found));
      if (seen != EntryItself::Missing) return found;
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
  EntryItself seen = EntryItself::Missing;
  return FindOtherSpelling(dir, name, seen);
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
  std::string exact = SysJoin(dir, name);
  // What the look saw spares the open a look of its own.
  if (const EntryItself entry = CanBeHostName(name) ? EntryAt(exact) : EntryItself::Missing;
      entry != EntryItself::Missing) {
    resolved.HostPath = std::move(exact);
    resolved.Exists = true;
    resolved.Regular = entry == EntryItself::Regular;
    return resolved;
  }
  EntryItself seen = EntryItself::Missing;
  std::optional<std::string> found = CanBeHostName(name) ? FindOtherSpelling(dir, name, seen) : std::nullopt;
  if (!found && fromKept && !IsDirectory(dir)) {
    // Removed or renamed since: walked again, to say where the path ends.
    Files.KeptDirectories.erase(key);
    return SysWalk(parsed);
  }
  resolved.HostPath = found ? SysJoin(dir, *found) : std::move(exact);
  resolved.Exists = found.has_value();
  resolved.Regular = found && seen == EntryItself::Regular;
  return resolved;
}

std::string SysDriveRoot(char drive) {
  return drive >= 'A' && drive <= 'Z' ? Files.DriveRoots[drive - 'A'] : std::string();
}

std::string SysDriveSetting(char drive) {
  const std::string name = std::string("QUOR_DRIVE_") + drive;
  const char* value = getenv(name.c_str());
  return value != nullptr ? value : "";
}

std::string SysHostsOwnBoardDir(std::string_view /*typed*/) {
  return {};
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

EntryItself SysEntryAt(const std::string& hostPath) {
  return EntryAt(hostPath);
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
