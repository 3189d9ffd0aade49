// The system's half of DOS paths on Windows: a drive letter means that
// drive (unless a QUOR_DRIVE_x names another directory for it), UNC paths
// and long paths work, and the file system itself matches names without
// regard to case, so a path is looked at once, not walked.
#include "platform/DosPathsSystem.h"
#include "platform/DosPathsWindows.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/DosPaths.h"
#include "platform/WideTextWindows.h"

namespace quor {

PathCachesState PathCaches;

// A name appended with the separator the path already uses: a path given
// with '/' keeps it, as Windows takes both.
std::string SysJoin(const std::string& base, std::string_view name) {
  std::string path = base;
  if (path.empty() || !IsPathSeparator(path.back())) {
    const size_t last = path.find_last_of("\\/");
    path.push_back(last == std::string::npos ? '\\' : path[last]);
  }
  path.append(name);
  return path;
}

namespace {

enum class Entry : uint8_t { Missing, MissingDirectory, File, Directory, Unreadable };

Entry Look(const std::string& hostPath) {
  const DWORD attributes = GetFileAttributesW(WideHostPath(hostPath).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::Directory : Entry::File;
  }
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME: return Entry::Missing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_DIRECTORY: return Entry::MissingDirectory;
    default: return Entry::Unreadable;  // the open that follows says why
  }
}

// "\\server\share" of a UNC path, and where the path goes on after it.
size_t UncRootLength(std::string_view path) {
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 0;
  size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    const size_t start = at;
    while (at < path.size() && !IsPathSeparator(path[at])) ++at;
    if (at == start) return 0;
    if (part == 0) {
      if (at >= path.size()) return 0;
      ++at;
    }
  }
  return at;
}

std::string ProcessCurrentDirectory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, dir.data());
  if (got == 0 || got >= n) return "C:\\";
  dir.resize(got);
  return Utf8FromWide(dir);
}


}  // namespace

ResolvedPath SysWalk(const ParsedPath& parsed) {
  ResolvedPath resolved{};
  resolved.Drive = parsed.Drive;
  std::string path = parsed.Root;
  for (const std::string& part : parsed.Components) path = SysJoin(path, part);
  resolved.HostPath = path;
  for (size_t i = 0; i < parsed.Components.size(); ++i) {
    // No Windows name holds a NUL; the system would see only the part before
    // it. Such a directory is not there, nor such a file.
    if (parsed.Components[i].find('\0') == std::string::npos) continue;
    if (i + 1 < parsed.Components.size()) resolved.IoResult = IoPathNotFound;
    return resolved;
  }
  switch (Look(path)) {
    case Entry::Missing: {
      // Missing itself, or a directory on the way missing too?
      std::string parent = parsed.Root;
      for (size_t i = 0; i + 1 < parsed.Components.size(); ++i) parent = SysJoin(parent, parsed.Components[i]);
      if (!parsed.Components.empty() && Look(parent) != Entry::Directory) resolved.IoResult = IoPathNotFound;
      break;
    }
    case Entry::MissingDirectory: resolved.IoResult = IoPathNotFound; break;
    case Entry::File:
    case Entry::Directory:
    case Entry::Unreadable: resolved.Exists = true; break;
  }
  return resolved;
}

// A drive letter means that drive until a board is named; from then on,
// below the board directory, the host's paths say it themselves.
std::string SysDriveRoot(char drive) {
  if (drive < 'A' || drive > 'Z') return {};
  const std::string& mapped = Paths.DriveRoots[drive - 'A'];
  if (!mapped.empty()) return mapped;
  if (!Paths.HostBoardDir.empty()) return {};
  if ((GetLogicalDrives() & (1u << (drive - 'A'))) == 0) return {};
  return std::string(1, drive) + ":\\";
}

// Read wide: a directory's name may hold any letter.
std::string SysDriveSetting(char drive) {
  const std::wstring name = std::wstring(L"QUOR_DRIVE_") + static_cast<wchar_t>(drive);
  const wchar_t* value = _wgetenv(name.c_str());
  return value != nullptr ? Utf8FromWide(value) : std::string();
}

// Kept as typed where it names its place whatever the current directories;
// else made whole as Windows takes it ("C:RG" against drive C's current one).
std::string SysHostsOwnBoardDir(std::string_view typed) {
  if (typed.empty()) return {};
  const bool onItsDrive = DriveOf(typed) != 0 && typed.size() > 2 && IsPathSeparator(typed[2]);
  if (onItsDrive || IsPathSeparator(typed[0])) return std::string(typed);
  const std::wstring wide = WideFromBytes(typed);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return {};
  full.resize(got);
  return Utf8FromWide(full);
}

// A UNC path, or one rooted with '/': the board's own paths are rooted with
// '\' and belong to the current drive.
bool SysHostRooted(std::string_view path) {
  return UncRootLength(path) != 0 || (!path.empty() && path[0] == '/');
}

ParsedPath SysParseHostPath(std::string_view path) {
  ParsedPath parsed{};
  if (const size_t unc = UncRootLength(path); unc != 0) {
    // \\server\share: components below the share only.
    parsed.Root.assign(2, '\\');
    parsed.Root.append(path.substr(2, unc - 2));
    std::replace(parsed.Root.begin(), parsed.Root.end(), '/', '\\');
    AppendComponents(parsed.Components, path.substr(unc));
    return parsed;
  }
  if (const char drive = DriveOf(path); drive != 0) {
    parsed.Root = std::string(1, drive) + ":\\";
    AppendComponents(parsed.Components, path.substr(2));
    return parsed;
  }
  // Rooted on the process's own current drive (or share), as the system
  // takes it.
  if (!path.empty() && IsPathSeparator(path[0])) {
    parsed.Root = std::string(1, path[0]);
    AppendComponents(parsed.Components, path);
    return parsed;
  }
  // Relative to the process's current directory.
  const std::string cwd = ProcessCurrentDirectory();
  if (DriveOf(cwd) != 0 || UncRootLength(cwd) != 0) {
    parsed = SysParseHostPath(cwd);
  } else {
    parsed.Root = "C:\\";
  }
  AppendComponents(parsed.Components, path);
  return parsed;
}

HostEntry SysLook(const std::string& hostPath) {
  switch (Look(hostPath)) {
    case Entry::Directory: return HostEntry::Directory;
    case Entry::File:
    case Entry::Unreadable: return HostEntry::File;
    default: return HostEntry::Missing;
  }
}

// The attributes don't tell a disk file from a pipe or a device: the open
// looks at what it opened.
EntryItself SysEntryAt(const std::string& hostPath) {
  const bool there = GetFileAttributesW(WideHostPath(hostPath).c_str()) != INVALID_FILE_ATTRIBUTES;
  return there ? EntryItself::Other : EntryItself::Missing;
}

// An entry is watched through its directory: a read of the directory's
// changes waits there all along, and the system fills it in as they come
// (a look at it is a look at memory). Every change to an entry's name is
// told by name, another file renamed over it with the same size and times
// too, and so is a write once the system sets the file's times or size.
// Nothing is listed: the file system itself ignores case.
struct SystemWatchState {
  struct Directory {
    std::string HostPath;
    HANDLE Handle = INVALID_HANDLE_VALUE;
    OVERLAPPED Pending{};  // the read waiting for news; the system writes here
    alignas(DWORD) uint8_t News[8192];
    bool Reading = false;
    std::vector<std::string> Paths;  // the watched entries in it
    std::vector<std::wstring> Names;  // each one's name there
  };
  // Each in a place of its own: the system writes into it while it waits.
  std::vector<std::unique_ptr<Directory>> Directories;
};

namespace {

using WatchedDirectory = SystemWatchState::Directory;

constexpr DWORD ChangesTold = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                              FILE_NOTIFY_CHANGE_LAST_WRITE;

// Only a local disk's changes all pass through this machine; a share's may
// be made where no notice of them is sent.
bool TellsEveryChange(const std::string& dir) {
  if (UncRootLength(dir) != 0) return false;
  // Rooted without a drive: on the current directory's drive.
  const wchar_t root[] = {static_cast<wchar_t>(UpperAscii(dir[0])), L':', L'\\', 0};
  switch (GetDriveTypeW(DriveOf(dir) != 0 ? root : nullptr)) {
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_RAMDISK: return true;
    default: return false;
  }
}

size_t LastSeparator(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? 0 : at;
}

void NoteChanged(const std::string& path, bool lost) {
  WatchedPath& watched = Paths.WatchedPaths[path];
  watched.ChangedAt = ++Paths.ListingChanges;
  watched.Lost = watched.Lost || lost;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool StartReading(WatchedDirectory& dir) {
  dir.Pending = OVERLAPPED{};
  dir.Reading = ReadDirectoryChangesW(dir.Handle, dir.News, sizeof dir.News, FALSE, ChangesTold, nullptr,
                                      &dir.Pending, nullptr) != 0;
  return dir.Reading;
}

// What the system told since the last look, taken in, and the next read
// started; news it could not keep (more than the read holds) is a change
// of every entry watched there.
void TakeNews(WatchedDirectory& dir) {
  if (!dir.Reading || !HasOverlappedIoCompleted(&dir.Pending)) return;
  DWORD bytes = 0;
  const bool read = GetOverlappedResult(dir.Handle, &dir.Pending, &bytes, FALSE) != 0;
  dir.Reading = false;
  if (!read || bytes == 0) {
    for (const std::string& path : dir.Paths) NoteChanged(path, false);
  } else {
    for (DWORD at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
      const auto* news = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(dir.News + at);
      const std::wstring_view name(news->FileName, news->FileNameLength / sizeof(wchar_t));
      for (size_t i = 0; i < dir.Paths.size(); ++i) {
        if (SameName(name, dir.Names[i])) NoteChanged(dir.Paths[i], false);
      }
      if (news->NextEntryOffset == 0) break;
      at += news->NextEntryOffset;
    }
  }
  if (StartReading(dir)) return;
  // No more news to be had: each entry is looked at from now on.
  for (const std::string& path : dir.Paths) NoteChanged(path, true);
}

void TakeAllNews() {
  if (PathCaches.SystemWatches == nullptr) return;
  for (const auto& dir : PathCaches.SystemWatches->Directories) TakeNews(*dir);
}

// The read cancelled and over before its room is given back.
void StopWatching(WatchedDirectory& dir) {
  if (dir.Reading) {
    DWORD bytes = 0;
    CancelIo(dir.Handle);
    GetOverlappedResult(dir.Handle, &dir.Pending, &bytes, TRUE);
    dir.Reading = false;
  }
  if (dir.Handle != INVALID_HANDLE_VALUE) CloseHandle(dir.Handle);
  dir.Handle = INVALID_HANDLE_VALUE;
}

WatchedDirectory* DirectoryWatched(const std::string& hostDir) {
  if (PathCaches.SystemWatches == nullptr) PathCaches.SystemWatches = std::make_shared<SystemWatchState>();
  auto& dirs = PathCaches.SystemWatches->Directories;
  auto found = std::find_if(dirs.begin(), dirs.end(), [&](const auto& dir) { return dir->HostPath == hostDir; });
  if (found != dirs.end()) {
    TakeNews(**found);
    if ((*found)->Reading) return found->get();
    // Its news had ended: watched anew, its entries with it.
    StopWatching(**found);
  } else {
    dirs.push_back(std::make_unique<WatchedDirectory>());
    found = std::prev(dirs.end());
    (*found)->HostPath = hostDir;
  }
  WatchedDirectory& dir = **found;
  dir.Handle = CreateFileW(WideHostPath(hostDir).c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (dir.Handle == INVALID_HANDLE_VALUE) return nullptr;
  if (StartReading(dir)) return &dir;
  StopWatching(dir);
  return nullptr;
}

}  // namespace

void SysResetCaches() {
  PathCaches = PathCachesState{};
}

void SysForgetListings(bool /*inTheBackground*/) {
  if (PathCaches.SystemWatches != nullptr) {
    for (const auto& dir : PathCaches.SystemWatches->Directories) StopWatching(*dir);
  }
  PathCaches.SystemWatches.reset();
  Paths.WatchedPaths.clear();
}

uint64_t SysWatchPath(const std::string& hostPath) {
  const size_t cut = LastSeparator(hostPath);
  if (cut == 0 || !Paths.WatchListings) return 0;
  // "C:\MBASES.DAT" lies in "C:\", not in "C:".
  const std::string dir = hostPath.substr(0, cut == 2 && hostPath[1] == ':' ? cut + 1 : cut);
  if (!TellsEveryChange(dir)) return 0;
  WatchedDirectory* watched = DirectoryWatched(dir);
  if (watched == nullptr) return 0;
  if (std::find(watched->Paths.begin(), watched->Paths.end(), hostPath) == watched->Paths.end()) {
    watched->Paths.push_back(hostPath);
    watched->Names.push_back(WideFromBytes(std::string_view(hostPath).substr(cut + 1)));
  }
  Paths.WatchedPaths[hostPath].Lost = false;
  return ++Paths.ListingChanges;
}

bool SysPathUnchangedSince(const std::string& hostPath, uint64_t mark) {
  if (mark == 0) return false;
  TakeAllNews();
  const auto watched = Paths.WatchedPaths.find(hostPath);
  return watched != Paths.WatchedPaths.end() && !watched->second.Lost && watched->second.ChangedAt <= mark;
}

bool SysCanEnter(const std::string& hostPath) {
  // No search right to test for: a directory that is there can be entered.
  return true;
}

std::string SysRealPath(const std::string& hostPath) {
  // Windows XP has no call that tells a handle's final path: there the path
  // as typed is all there is.
  using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  constexpr DWORD NameNormalized = 0;
  const auto finalPath = reinterpret_cast<FinalPathCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (finalPath == nullptr) return {};
  HANDLE dir = CreateFileW(WideHostPath(hostPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return {};
  std::wstring real(MAX_PATH, L'\0');
  DWORD n = finalPath(dir, real.data(), static_cast<DWORD>(real.size()), NameNormalized);
  if (n >= real.size()) {
    real.assign(n + 1, L'\0');
    n = finalPath(dir, real.data(), static_cast<DWORD>(real.size()), NameNormalized);
  }
  CloseHandle(dir);
  if (n == 0 || n >= real.size()) return {};
  real.resize(n);
  if (real.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    real = L"\\\\" + real.substr(8);
  } else if (real.rfind(L"\\\\?\\", 0) == 0) {
    real = real.substr(4);
  }
  return Utf8FromWide(real);
}

bool SysAnyEntryMatches(const std::string& hostDir, std::string_view pattern) {
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(WideHostPath(SysJoin(hostDir, "*")).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    const std::string name = Utf8FromWide(entry.cFileName);
    if (name == "." || name == "..") continue;
    if (MatchesDosPattern(pattern, name)) found = true;
  } while (!found && FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

}  // namespace quor
