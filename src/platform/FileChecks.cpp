// CheckDirectory and FileExists on the drives and names of DosPaths.
#include "platform/FileChecks.h"

#include "platform/DosPaths.h"
#include "platform/DosPathsSystem.h"
#include "platform/SharedFiles.h"

namespace quor {

namespace {

// A host path gets a host separator; everything else is DOS's.
char SeparatorFor(std::string_view path) {
  bool dos = DriveOf(path) != 0 || path.find('\\') != std::string_view::npos;
  return !dos && path.find('/') != std::string_view::npos ? '/' : '\\';
}

}  // namespace

bool CheckDirectory(std::string& path) {
  // Only the current drive's directory is saved and put back, as DOS does.
  const char savedDrive = Paths.CurrentDrive;
  const std::string savedDir = savedDrive != 0 ? Paths.DriveDirs[savedDrive - 'A'] : std::string();

  const char separator = SeparatorFor(path);
  if (!path.empty() && IsPathSeparator(path.back())) path.pop_back();
  const bool success = ChangeDirectory(path) == 0;
  path.push_back(separator);

  Paths.CurrentDrive = savedDrive;
  if (savedDrive != 0) Paths.DriveDirs[savedDrive - 'A'] = savedDir;
  return success;
}

bool NamesNonDirectory(std::string_view path) {
  const ResolvedPath where = ResolvePath(path);
  return where.IoResult == 0 && where.Exists && SysLook(where.HostPath) == HostEntry::File;
}

bool FileExists(std::string_view name) {
  size_t cut = name.find_last_of("\\/");
  std::string_view leaf = name;
  std::string_view dir;
  if (cut != std::string_view::npos) {
    leaf = name.substr(cut + 1);
    dir = name.substr(0, cut + 1);
  } else if (DriveOf(name) != 0) {
    leaf = name.substr(2);
    dir = name.substr(0, 2);
  }
  if (leaf.empty()) return false;
  if (!HasWildcards(leaf)) return ResolvePath(name).Exists;
  ResolvedPath where = ResolvePath(dir);
  return where.IoResult == 0 && where.Exists && SysAnyEntryMatches(where.HostPath, leaf);
}

}  // namespace quor
