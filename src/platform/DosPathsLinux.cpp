// The system's half of DOS paths on Linux: drives are host directories
// (QUOR_DRIVE_C, or inferred from where the board lies), and every name is
// found without regard to case, as the board's own file system does: an
// exact spelling first, else a directory listing kept for the run, brought
// up to date by the kernel's news of each change where it tells of every
// one (inotify), else believed while the directory stands unchanged; each
// directory walked once for the run.
#include "platform/DosPathsSystem.h"
#include "platform/DosPathsLinux.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/DosPaths.h"

namespace quor {

PathCachesState PathCaches;

namespace {

// A name appended to a host directory, into `path` (its room used again).
void JoinInto(std::string& path, const std::string& base, std::string_view name) {
  path.reserve(base.size() + 1 + name.size());
  path.assign(base);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
}

}  // namespace

std::string SysJoin(const std::string& base, std::string_view name) {
  std::string path;
  JoinInto(path, base, name);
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

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The later of the directory's modification and change times: either moves
// when an entry is made, removed or renamed, and the change time cannot be
// set back.
int64_t ChangedNs(const struct stat& info) {
  return std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
}

bool DirectoryChangedNs(const std::string& dir, int64_t& changed) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) return false;
  changed = ChangedNs(info);
  return true;
}

std::string_view LastPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The directory holding a host path; "" for the root.
std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || path.size() <= 1) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// File systems on which every change to a directory goes through this
// machine's kernel, which then tells its watches: local disks and memory.
// A network or user-space file system may be changed where no watch sees.
bool TellsEveryChange(const std::string& dir) {
  struct statfs info {};
  if (statfs(dir.c_str(), &info) != 0) return false;
  switch (static_cast<uint64_t>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x4D44:      // msdos, vfat
    case 0x2011BAB0:  // exfat
    case 0x7366746E:  // ntfs3
    case 0xF2F52010:  // f2fs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
    case 0x794C7630:  // overlayfs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
      return true;
    default: return false;
  }
}

constexpr uint32_t NameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t GoneItself = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// A watch on the entry at the path with these events added, or -1 where
// none can be had.
int32_t AddWatch(const std::string& path, uint32_t events) {
  if (!Paths.WatchListings) return -1;
  if (PathCaches.ListingWatches == -1) {
    const int handle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    PathCaches.ListingWatches = handle >= 0 ? handle : -2;
  }
  if (PathCaches.ListingWatches < 0) return -1;
  const int watch = inotify_add_watch(static_cast<int>(PathCaches.ListingWatches), path.c_str(), events | IN_MASK_ADD);
  return watch < 0 ? -1 : watch;
}

void AddUse(std::vector<std::string>& uses, const std::string& path) {
  if (std::find(uses.begin(), uses.end(), path) == uses.end()) uses.push_back(path);
}

void RemoveUse(int32_t watch, std::vector<std::string> WatchUse::*uses, const std::string& path) {
  const auto use = PathCaches.Watches.find(watch);
  if (use == PathCaches.Watches.end()) return;
  std::vector<std::string>& list = use->second.*uses;
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

// A listing dropped: read again when next needed.
void DropListing(std::map<std::string, KeptListing>::iterator kept) {
  RemoveUse(kept->second.Watch, &WatchUse::Listings, kept->first);
  PathCaches.Listings.erase(kept);
}

void DropListing(const std::string& dir) {
  if (const auto kept = PathCaches.Listings.find(dir); kept != PathCaches.Listings.end()) DropListing(kept);
}

void DropWatchedListings() {
  for (auto it = PathCaches.Listings.begin(); it != PathCaches.Listings.end();) {
    auto next = std::next(it);
    if (it->second.Watch >= 0) DropListing(it);
    it = next;
  }
}

void NoteChanged(const std::string& path, bool lost) {
  WatchedPath& watched = Paths.WatchedPaths[path];
  watched.ChangedAt = ++Paths.ListingChanges;
  watched.Lost = watched.Lost || lost;
}

void TakeChange(const inotify_event& event) {
  if ((event.mask & IN_Q_OVERFLOW) != 0) {
    // News was lost: every watched listing is read again when next needed,
    // every watched entry looked at again.
    DropWatchedListings();
    for (auto& [path, watched] : Paths.WatchedPaths) NoteChanged(path, false);
    return;
  }
  const auto found = PathCaches.Watches.find(event.wd);
  if (found == PathCaches.Watches.end()) return;
  const WatchUse use = found->second;
  const std::string_view name = event.len != 0 ? std::string_view(event.name) : std::string_view();
  const bool gone = name.empty() && (event.mask & GoneItself) != 0;
  for (const std::string& path : use.Paths) {
    if (name.empty() || name == LastPart(path)) NoteChanged(path, gone);
  }
  if (gone) {
    // The directory itself has gone from where it was listed.
    for (const std::string& dir : use.Listings) DropListing(dir);
    if ((event.mask & IN_IGNORED) != 0) PathCaches.Watches.erase(event.wd);
    return;
  }
  if (name.empty() || (event.mask & NameChanges) == 0) return;
  const bool made = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
  for (const std::string& dir : use.Listings) {
    const auto kept = PathCaches.Listings.find(dir);
    if (kept == PathCaches.Listings.end() || kept->second.Watch != event.wd) continue;
    KeptListing& listing = kept->second;
    // What a new entry is, only a look tells.
    if (made) {
      AddName(listing.Names, name, ListedKind::Unknown);
    } else {
      RemoveName(listing.Names, name);
    }
    listing.Version = ++Paths.ListingChanges;
  }
}

// Every change told since the last look, taken in; true when there was any.
bool TakeListingChanges() {
  if (PathCaches.ListingWatches < 0) return false;
  alignas(inotify_event) char buffer[16384];
  bool told = false;
  for (;;) {
    const ssize_t n = read(static_cast<int>(PathCaches.ListingWatches), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return told;  // EAGAIN: nothing more was told
    told = true;
    for (const char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      TakeChange(*event);
      at += sizeof(inotify_event) + event->len;
    }
  }
}

// The watch that keeps the listing of `dir` up to date: every entry made,
// removed or renamed there, and the directory itself renamed or removed
// (another put in its place is another directory, listed anew).
void WatchListing(const std::string& dir, KeptListing& listing) {
  listing.Watch = -1;
  if (!Paths.WatchListings || !TellsEveryChange(dir)) return;
  const int32_t watch = AddWatch(dir, NameChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (watch < 0) return;
  listing.Watch = watch;
  AddUse(PathCaches.Watches[watch].Listings, dir);
}

ListedKind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG: return ListedKind::Regular;
    case DT_UNKNOWN: return ListedKind::Unknown;
    default: return ListedKind::Other;
  }
}

bool ReadListing(const std::string& dir, KeptListing& listing) {
  // The watches come before the entries, and the time is taken before them:
  // a change while they are read is told, or shows as a later time.
  RemoveUse(listing.Watch, &WatchUse::Listings, dir);
  WatchListing(dir, listing);
  struct stat info {};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  DIR* entries = stat(dir.c_str(), &info) == 0 ? opendir(dir.c_str()) : nullptr;
  if (entries == nullptr) return false;
  // A directory may hold many thousand names, looked up once per base.
  // Room for about as many names as the directory's size suggests (some
  // 20 to 32 bytes an entry on the usual file systems), whatever size a
  // file system makes up.
  constexpr int64_t MostExpected = 1 << 20;
  ClearNames(listing.Names, static_cast<size_t>(std::clamp<int64_t>(info.st_size / 24, 0, MostExpected)));
  while (dirent* entry = readdir(entries)) {
    const std::string_view found = entry->d_name;
    if (found == "." || found == "..") continue;
    AddName(listing.Names, found, KindOf(entry->d_type));
  }
  closedir(entries);
  listing.Device = static_cast<uint64_t>(info.st_dev);
  listing.Inode = static_cast<uint64_t>(info.st_ino);
  listing.ChangedNs = ChangedNs(info);
  listing.Settled = Nanoseconds(now) - listing.ChangedNs >= static_cast<int64_t>(Paths.ListingSettleMs) * 1000000;
  listing.Version = ++Paths.ListingChanges;
  return true;
}

// True when the directory at the path cannot hold an entry the listing
// lacks: a watched one is still the directory listed (every change to it
// has been taken in); any other has stood unchanged since it was read.
bool ListingHolds(const std::string& dir, const KeptListing& listing) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) return false;
  if (listing.Watch >= 0) {
    return static_cast<uint64_t>(info.st_dev) == listing.Device && static_cast<uint64_t>(info.st_ino) == listing.Inode;
  }
  return listing.Settled && ChangedNs(info) == listing.ChangedNs;
}

// No host name holds a NUL: the system would see only the part before it.
bool CanBeHostName(std::string_view name) {
  return name.find('\0') == std::string_view::npos;
}

// The coarse clock's last tick (a few instructions, no system call).
int64_t CoarseTick() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return Nanoseconds(now);
}

// Whether the news taken last still serves: where it may age, taken in
// this very tick of the coarse clock and with no wait since.
bool NewsServes() {
  return Paths.NewsMayAge && Paths.NewsTakenTick >= 0 && CoarseTick() == Paths.NewsTakenTick;
}

// The watches' news taken; true when something was told.
bool TakeNews() {
  Paths.NewsTakenTick = CoarseTick();
  return TakeListingChanges();
}

// One lookup's state: the watches' news is read at most once for it, and
// not at all where the news taken last still serves.
struct LookupTurn {
  bool ChangesTaken = NewsServes();
  // True when something was told.
  bool TakeChanges() {
    if (ChangesTaken) return false;
    ChangesTaken = true;
    return TakeNews();
  }
};

// Lookups in a row in one directory from which on it is listed and
// watched, rather than each name looked at: about what a listing of a
// directory of many names costs in looks.
constexpr uint32_t ListedAfterLookups = 16;

// Whether a directory without a listing should be listed now: it has been
// asked for name after name, and the system tells of every change to it,
// so that its listing answers each name (and says what it is) without a
// look.
bool ListOnSight(const std::string& dir) {
  if (PathCaches.LookupRunDir != dir) {
    PathCaches.LookupRunDir.assign(dir);
    PathCaches.LookupRunCount = 0;
  }
  return ++PathCaches.LookupRunCount == ListedAfterLookups && Paths.WatchListings && TellsEveryChange(dir);
}

KeptListing* ListingOf(const std::string& dir) {
  const auto kept = PathCaches.Listings.find(dir);
  return kept == PathCaches.Listings.end() ? nullptr : &kept->second;
}

// Where `name` is in host directory `dir` (the path to it) and what is
// there: the exact spelling when it exists, else the first that differs
// only in case. A directory is listed once a name has no exact spelling in
// it; a watched listing then says where each name is and what it is
// without a look at the system, one kept otherwise which spelling to look
// at. The directory is read again only where the listing lacks the name
// and may be out of date, or names an entry that has gone.
bool FindEntry(const std::string& dir, std::string_view name, std::string& hostPath, EntryItself& entry,
               LookupTurn& turn) {
  if (!CanBeHostName(name)) return false;
  KeptListing* listing = ListingOf(dir);
  if (listing == nullptr && !ListOnSight(dir)) {
    JoinInto(hostPath, dir, name);
    entry = EntryAt(hostPath);
    if (entry != EntryItself::Missing) return true;
  }
  bool fresh = false;
  for (;;) {
    if (listing == nullptr) {
      KeptListing& made = PathCaches.Listings[dir];
      if (!ReadListing(dir, made)) {
        DropListing(dir);
        return false;
      }
      listing = &made;
      fresh = true;
    }
    const bool watched = listing->Watch >= 0;
    // What the system has told since the listing was last brought up to
    // date is taken in before it is believed.
    if (watched && !fresh && !turn.ChangesTaken) {
      if (turn.TakeChanges()) listing = ListingOf(dir);
      continue;
    }
    const FoundName hit = FindName(listing->Names, name);
    if (!hit.Name.empty()) {
      JoinInto(hostPath, dir, hit.Name);
      if (watched && hit.Kind != ListedKind::Unknown) {
        entry = hit.Kind == ListedKind::Regular ? EntryItself::Regular : EntryItself::Other;
        return true;
      }
      entry = EntryAt(hostPath);
      if (entry != EntryItself::Missing) return true;
    }
    if (fresh || (hit.Name.empty() && ListingHolds(dir, *listing))) return false;
    DropListing(dir);
    listing = nullptr;
  }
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
  for (size_t j = at; j < parsed.Components.size(); ++j) current = SysJoin(current, parsed.Components[j]);
  resolved.HostPath = current;
  resolved.IoResult = ioResult;
  return resolved;
}

// The directory of the path's first `count` parts, as it was asked for,
// built in place.
const std::string& DirectoryKey(const ParsedPath& parsed, size_t count, std::string& key) {
  key = parsed.Root;
  for (size_t i = 0; i < count; ++i) {
    if (key.empty() || key.back() != '/') key.push_back('/');
    key += parsed.Components[i];
  }
  return key;
}

// A kept directory still leads where a walk would: no directory in which a
// component was found in another case has changed since.
bool KeptDirectoryHolds(const KeptDirectory& kept, LookupTurn& turn) {
  for (size_t i = 0; i < kept.CaseFoundIn.size(); ++i) {
    if (kept.CaseFoundVersion[i] != 0) {
      turn.TakeChanges();
      const KeptListing* listing = ListingOf(kept.CaseFoundIn[i]);
      if (listing == nullptr || listing->Version != kept.CaseFoundVersion[i]) return false;
      continue;
    }
    int64_t changed = 0;
    if (!DirectoryChangedNs(kept.CaseFoundIn[i], changed) || changed != kept.CaseFoundChangedNs[i]) return false;
  }
  return true;
}

void ForgetKeptDirectory(std::map<std::string, KeptDirectory>::iterator kept) {
  PathCaches.KeptDirectories.erase(kept);
  ++PathCaches.KeptDirectoryChanges;
}

// The kept directory for the path's first `count` parts, if it still holds.
const KeptDirectory* KeptFor(const ParsedPath& parsed, size_t count, LookupTurn& turn) {
  const auto kept = PathCaches.KeptDirectories.find(DirectoryKey(parsed, count, PathCaches.KeyScratch));
  if (kept == PathCaches.KeptDirectories.end()) return nullptr;
  if (KeptDirectoryHolds(kept->second, turn)) return &kept->second;
  ForgetKeptDirectory(kept);
  return nullptr;
}

// The same for all of the path's parts but the last; the last parse's
// directory (the next base's file beside the last) is not looked up again.
const KeptDirectory* KeptForDirectory(const ParsedPath& parsed, LookupTurn& turn) {
  const size_t count = parsed.Components.size() - 1;
  const bool again = &parsed == &Paths.LastParse.Parsed && PathCaches.LastWalkKept != nullptr &&
                     PathCaches.LastWalkParse == Paths.LastParse.Generation &&
                     PathCaches.LastWalkChanges == PathCaches.KeptDirectoryChanges;
  if (again && KeptDirectoryHolds(*PathCaches.LastWalkKept, turn)) return PathCaches.LastWalkKept;
  const KeptDirectory* kept = count > 0 ? KeptFor(parsed, count, turn) : nullptr;
  const bool last = &parsed == &Paths.LastParse.Parsed;
  PathCaches.LastWalkKept = last ? kept : nullptr;
  PathCaches.LastWalkParse = Paths.LastParse.Generation;
  PathCaches.LastWalkChanges = PathCaches.KeptDirectoryChanges;
  return kept;
}

// Walks the path's first `count` parts component by component, each a
// directory, from the longest part of it walked before. The directory is
// kept for the run unless a component was found in another case in a
// directory whose changes are neither watched nor settled a while.
std::optional<ResolvedPath> WalkDirectories(const ParsedPath& parsed, size_t count, std::string& current,
                                            LookupTurn& turn) {
  KeptDirectory kept;
  size_t from = count;
  const KeptDirectory* before = nullptr;
  while (from > 0 && (before = KeptFor(parsed, from, turn)) == nullptr) --from;
  if (before != nullptr) {
    kept = *before;
    current = kept.HostPath;
  } else {
    current = parsed.Root;
  }
  bool keep = true;
  std::string found;
  for (size_t i = from; i < count; ++i) {
    // One look tells both whether the exact spelling is there and whether
    // it is a directory.
    struct stat info {};
    std::string exact = SysJoin(current, parsed.Components[i]);
    if (CanBeHostName(parsed.Components[i]) && stat(exact.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return Stopped(parsed, exact, i + 1, IoPathNotFound);
      current = std::move(exact);
      continue;
    }
    EntryItself entry = EntryItself::Missing;
    if (!FindEntry(current, parsed.Components[i], found, entry, turn)) {
      return Stopped(parsed, current, i, IoPathNotFound);
    }
    if (found != exact) {
      const KeptListing* listing = ListingOf(current);
      if (listing == nullptr || (listing->Watch < 0 && !listing->Settled)) {
        keep = false;
      } else {
        kept.CaseFoundIn.push_back(current);
        kept.CaseFoundChangedNs.push_back(listing->ChangedNs);
        kept.CaseFoundVersion.push_back(listing->Watch >= 0 ? listing->Version : 0);
      }
    }
    current = found;
    if (!IsDirectory(current)) return Stopped(parsed, current, i + 1, IoPathNotFound);
  }
  if (keep && count > from) {
    kept.HostPath = current;
    PathCaches.KeptDirectories[DirectoryKey(parsed, count, PathCaches.KeyScratch)] = std::move(kept);
    ++PathCaches.KeptDirectoryChanges;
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
  if (parsed.Components.empty()) {
    resolved.HostPath = parsed.Root;
    resolved.Exists = IsDirectory(parsed.Root);
    return resolved;
  }
  LookupTurn turn;
  const size_t count = parsed.Components.size() - 1;
  std::string walked;
  const KeptDirectory* kept = KeptForDirectory(parsed, turn);
  if (kept == nullptr) {
    if (std::optional<ResolvedPath> stopped = WalkDirectories(parsed, count, walked, turn)) return *stopped;
  }
  const std::string& dir = kept != nullptr ? kept->HostPath : walked;
  const std::string& name = parsed.Components.back();
  EntryItself entry = EntryItself::Missing;
  // What the look saw spares the open a look of its own.
  if (FindEntry(dir, name, resolved.HostPath, entry, turn)) {
    resolved.Exists = true;
    resolved.Regular = entry == EntryItself::Regular;
    return resolved;
  }
  if (kept != nullptr && !IsDirectory(dir)) {
    // Removed or renamed since: walked again, to say where the path ends.
    if (const auto gone = PathCaches.KeptDirectories.find(DirectoryKey(parsed, count, PathCaches.KeyScratch));
        gone != PathCaches.KeptDirectories.end()) {
      ForgetKeptDirectory(gone);
    }
    return SysWalk(parsed);
  }
  resolved.HostPath = SysJoin(dir, name);
  return resolved;
}

namespace {

// Letting go of the last handle on watches makes the kernel wait until all
// file activity on the machine has passed a quiet point (some 15 ms, more
// while disks are busy). A process of its own holds the watches through
// that: it keeps a copy of the handle until this one has let go of its
// own, then ends, and the wait is its.
void HandOverWatches(int watches) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t holder = fork();
  if (holder == 0) {
    // Nothing of the program's but the watches and the signal to end:
    // the terminal and the board's files are let go of at once.
    for (int fd = 0; fd < 3; ++fd) close(fd);
    const int low = std::min(watches, ends[0]), high = std::max(watches, ends[0]);
    if (low > 3) close_range(3, static_cast<unsigned>(low - 1), 0);
    if (high > low + 1) close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
    close_range(static_cast<unsigned>(high + 1), ~0u, 0);
    char byte = 0;
    while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ends[0]);
  // Told to end once this handle has gone, below.
  PathCaches.WatchHolderSignal = holder > 0 ? ends[1] : -1;
  if (holder <= 0) close(ends[1]);
}

}  // namespace

void SysResetCaches() {
  PathCaches = PathCachesState{};
}

void SysForgetListings(bool inTheBackground) {
  if (PathCaches.ListingWatches >= 0) {
    if (inTheBackground) HandOverWatches(static_cast<int>(PathCaches.ListingWatches));
    close(static_cast<int>(PathCaches.ListingWatches));
    if (PathCaches.WatchHolderSignal >= 0) close(PathCaches.WatchHolderSignal);
    PathCaches.WatchHolderSignal = -1;
  }
  PathCaches.ListingWatches = -1;
  DropWatchedListings();
  PathCaches.Watches.clear();
  Paths.WatchedPaths.clear();
}

uint64_t SysWatchPath(const std::string& hostPath) {
  const std::string dir = Parent(hostPath);
  if (dir.empty() || !Paths.WatchListings || !TellsEveryChange(dir)) return 0;
  // The entry's directory for another entry put at its name, the entry
  // itself for what is written to it by any of its names.
  const int32_t dirWatch = AddWatch(dir, NameChanges | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR);
  const int32_t ownWatch = dirWatch < 0 ? -1 : AddWatch(hostPath, IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
  if (ownWatch < 0) return 0;
  AddUse(PathCaches.Watches[dirWatch].Paths, hostPath);
  AddUse(PathCaches.Watches[ownWatch].Paths, hostPath);
  WatchedPath& watched = Paths.WatchedPaths[hostPath];
  // Another file put at the path since: what becomes of the one it
  // replaced is no news of this one.
  if (watched.Own >= 0 && watched.Own != ownWatch) RemoveUse(watched.Own, &WatchUse::Paths, hostPath);
  watched.Own = ownWatch;
  watched.Lost = false;
  return ++Paths.ListingChanges;
}

bool SysPathUnchangedSince(const std::string& hostPath, uint64_t mark) {
  if (mark == 0) return false;
  if (!NewsServes()) TakeNews();
  const auto watched = Paths.WatchedPaths.find(hostPath);
  return watched != Paths.WatchedPaths.end() && !watched->second.Lost && watched->second.ChangedAt <= mark;
}

std::string SysDriveRoot(char drive) {
  return drive >= 'A' && drive <= 'Z' ? Paths.DriveRoots[drive - 'A'] : std::string();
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
  parsed.Components.reserve(16);
  parsed.Root.assign(1, '/');
  if (path.empty() || !IsPathSeparator(path[0])) AppendComponents(parsed.Components, HostCurrentDirectory());
  AppendComponents(parsed.Components, path);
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
