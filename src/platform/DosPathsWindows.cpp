// DOS paths on Windows: a drive letter means that drive (unless a
// QUOR_DRIVE_x names another directory for it), UNC paths and long paths
// work, and the file system already matches names without regard to case.
// Each drive's current directory is the program's own, as DOS keeps it.
#include "platform/DosPaths.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SharedFiles.h"
#include "platform/WideTextWindows.h"

namespace quor {

namespace {

using Components = std::vector<std::string>;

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
  if (path.empty() || !IsSeparator(path.back())) path.push_back('\\');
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

bool IsDirectory(const std::string& hostPath) {
  return Look(hostPath) == Entry::Directory;
}

// "\\server\share" of a UNC path, and where the path goes on after it.
size_t UncRootLength(std::string_view path) {
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
  size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    const size_t start = at;
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    if (at == start) return 0;
    if (part == 0) {
      if (at >= path.size()) return 0;
      ++at;
    }
  }
  return at;
}

std::string DriveRoot(char drive) {
  const std::string& mapped = Files.DriveRoots[DriveIndex(drive)];
  if (!mapped.empty()) return mapped;
  return std::string(1, drive) + ":\\";
}

bool DriveExists(char drive) {
  const int index = DriveIndex(drive);
  return index >= 0 && (GetLogicalDrives() & (1u << index)) != 0;
}


struct ParsedPath {
  uint16_t IoResult;
  std::string Base;
  Components Parts;
  char Drive;    // the DOS drive the path lies on, or 0
  bool DosForm;  // Parts are below the drive's root
};

std::string ProcessCurrentDirectory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, dir.data());
  if (got == 0 || got >= n) return "C:\\";
  dir.resize(got);
  return Utf8FromWide(dir);
}

ParsedPath Parse(std::string_view path) {
  ParsedPath parsed{};
  if (const size_t unc = UncRootLength(path); unc != 0) {
    // \\server\share: components below the share only.
    parsed.Base = "\\\\" + std::string(path.substr(2, unc - 2));
    std::replace(parsed.Base.begin(), parsed.Base.end(), '/', '\\');
    AppendComponents(parsed.Parts, path.substr(unc));
    return parsed;
  }
  char drive = DriveOf(path);
  std::string_view rest = path;
  if (drive != 0) {
    rest = path.substr(2);
  } else if (Files.CurrentDrive != 0) {
    drive = Files.CurrentDrive;
  } else if (!path.empty() && IsSeparator(path[0])) {
    // Rooted on the process's own current drive.
    drive = DriveOf(ProcessCurrentDirectory());
  }
  if (drive == 0) {
    // Relative to the process's current directory.
    const std::string cwd = ProcessCurrentDirectory();
    ParsedPath base = Parse(cwd);
    base.DosForm = false;
    base.Drive = 0;
    AppendComponents(base.Parts, path);
    return base;
  }
  parsed.Drive = drive;
  if (!DriveMapped(drive)) {
    parsed.IoResult = IoInvalidDrive;
    return parsed;
  }
  parsed.DosForm = true;
  parsed.Base = DriveRoot(drive);
  if (rest.empty() || !IsSeparator(rest[0])) AppendComponents(parsed.Parts, Files.DriveDirs[DriveIndex(drive)]);
  AppendComponents(parsed.Parts, rest);
  return parsed;
}

ResolvedPath Walk(const ParsedPath& parsed) {
  ResolvedPath resolved{};
  resolved.Drive = parsed.Drive;
  resolved.IoResult = parsed.IoResult;
  if (parsed.IoResult != 0) return resolved;
  std::string path = parsed.Base;
  for (const std::string& part : parsed.Parts) path = Join(path, part);
  resolved.HostPath = path;
  for (const std::string& part : parsed.Parts) {
    // No Windows name holds a NUL; the system would see only the part before it.
    if (part.find('\0') != std::string::npos) return resolved;
  }
  switch (Look(path)) {
    case Entry::Missing: {
      // Missing itself, or a directory on the way missing too?
      std::string parent = parsed.Base;
      for (size_t i = 0; i + 1 < parsed.Parts.size(); ++i) parent = Join(parent, parsed.Parts[i]);
      if (!parsed.Parts.empty() && !IsDirectory(parent)) resolved.IoResult = IoPathNotFound;
      break;
    }
    case Entry::MissingDirectory: resolved.IoResult = IoPathNotFound; break;
    case Entry::File:
    case Entry::Directory:
    case Entry::Unreadable: resolved.Exists = true; break;
  }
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
  const int index = DriveIndex(Upper(drive));
  if (index < 0) return false;
  return !Files.DriveRoots[index].empty() || DriveExists(Upper(drive));
}

bool InferDrive(std::string_view boardHostDir, std::string_view storedPath) {
  const char drive = DriveOf(storedPath);
  if (drive == 0 || !Files.DriveRoots[DriveIndex(drive)].empty()) return false;
  std::string_view rest = storedPath.substr(2);
  if (rest.empty() || !IsSeparator(rest[0])) return false;  // relative to the drive's directory
  // A drive letter means itself where the stored directory is there: only a
  // board kept in a folder that an emulator makes its drive is mapped.
  if (DriveExists(drive) && IsDirectory(std::string(storedPath))) return false;
  Components stored;
  AppendComponents(stored, rest);
  const ParsedPath board = Parse(boardHostDir);
  if (board.IoResult != 0) return false;
  const size_t most = std::min(board.Parts.size(), stored.size());
  for (size_t k = most; k >= 1; --k) {
    const size_t from = board.Parts.size() - k;
    bool same = true;
    for (size_t i = 0; i < k && same; ++i) same = EqualNoCase(board.Parts[from + i], stored[i]);
    if (!same) continue;
    std::string root = board.Base;
    for (size_t i = 0; i < from; ++i) root = Join(root, board.Parts[i]);
    Files.DriveRoots[DriveIndex(drive)] = root;
    return true;
  }
  return false;
}

bool SelectDrive(char drive) {
  if (!DriveMapped(drive)) return false;
  Files.CurrentDrive = Upper(drive);
  return true;
}

ResolvedPath ResolvePath(std::string_view path) {
  ResolvedPath resolved = Walk(Parse(path));
  if (resolved.IoResult == IoInvalidDrive) Files.UnmappedDrive = resolved.Drive;
  return resolved;
}

void ForgetKeptPaths() {
  Files.KeptPaths.clear();
}

uint16_t ChangeDirectory(std::string_view path) {
  if (path.empty()) return 0;
  if (char drive = DriveOf(path); drive != 0) {
    if (!SelectDrive(drive)) {
      Files.UnmappedDrive = drive;
      return IoInvalidDrive;
    }
    if (path.size() == 2) return 0;
  }
  ParsedPath parsed = Parse(path);
  ResolvedPath resolved = Walk(parsed);
  if (resolved.IoResult != 0) return resolved.IoResult == IoInvalidDrive ? IoInvalidDrive : IoPathNotFound;
  if (!resolved.Exists || !IsDirectory(resolved.HostPath)) return IoPathNotFound;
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
