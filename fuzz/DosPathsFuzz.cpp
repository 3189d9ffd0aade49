// The DOS path mapping over arbitrary paths: drive C: mapped on a board the
// board writer puts in the target's own temporary directory, paths resolved
// and directories changed on it (a host path is taken on C: as well, so
// nothing outside that directory is looked at), drive roots inferred from
// arbitrary board directories, and find-first patterns. Nothing is written.
#include <sys/stat.h>

#include <string>

#include "FuzzInput.h"
#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"

namespace quor::fuzz {
namespace {

std::string TakePath(FuzzInput& in) {
  const std::vector<uint8_t> bytes = in.Take(in.Byte());
  return std::string(bytes.begin(), bytes.end());
}

std::string OnDriveC(std::string path) {
  return DriveOf(path) == 0 && !path.empty() && path[0] == '/' ? "C:" + path : path;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A path that resolves leads into the drive's root, and one that exists is there.
void CheckResolved(const ResolvedPath& resolved, const std::string& root) {
  if (resolved.IoResult == IoInvalidDrive) {
    Require(resolved.Drive != 'C' && resolved.Drive != 0);
    return;
  }
  Require(resolved.IoResult == IoOk || resolved.IoResult == IoPathNotFound);
  Require(resolved.HostPath == root || resolved.HostPath.starts_with(root + "/"));
  if (resolved.Exists) {
    struct stat info {};
    Require(lstat(resolved.HostPath.c_str(), &info) == 0);
  }
}

// An inferred root is a plain host directory: absolute, '/' between
// components, none of them empty, "." or "..".
bool PlainHostDirectory(const std::string& root) {
  if (root.empty() || root[0] != '/') return false;
  if (root == "/") return true;
  size_t start = 1;
  for (;;) {
    const size_t end = root.find('/', start);
    const std::string part = root.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void Infer(const std::string& boardDir, const std::string& stored) {
  const std::string root = InferredDriveRoot(boardDir, stored);
  if (!root.empty()) {
    Require(DriveOf(stored) != 0);
    Require(PlainHostDirectory(root));
  }
}

void Pattern(const std::string& pattern, const std::string& name) {
  (void)MatchesDosPattern(pattern, name);
  if (!HasWildcards(name)) Require(MatchesDosPattern(name, name));
  Require(MatchesDosPattern("*.*", name));
}

}  // namespace
}  // namespace quor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quor;
  using namespace quor::fuzz;
  FuzzInput in{data, size};
  test::TempDir dir;
  test::BoardSpec layout;
  layout.PathForm = test::StoredPathForm::Dos;
  layout.LowerCaseNames = (in.Byte() & 1) != 0;
  test::BaseSpec base;
  base.Name = "General";
  base.File = "GENERAL";
  base.Headers = {test::HeaderSpec{}};
  layout.Bases = {base};
  // The drive's root as an inferred one stands: no '/' at its end.
  std::string root = test::WriteBoard(dir.Path, layout).DriveRoot;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  ResetFiles();
  for (std::string& r : Paths.DriveRoots) r.clear();
  Paths.DriveRoots['C' - 'A'] = root;
  Require(SelectDrive('C'));

  while (in.Pos < in.Size) {
    const uint8_t op = in.Byte() % PathOps;
    const std::string path = TakePath(in);
    switch (op) {
      case ResolveOp:
        CheckResolved(ResolvePath(OnDriveC(path)), root);
        break;
      case ChangeDirOp:
        if (ChangeDirectory(OnDriveC(path)) == IoOk) {
          // The new current directory is a directory of the drive.
          const ResolvedPath here = ResolvePath("");
          CheckResolved(here, root);
          Require(here.Exists && IsDirectory(here.HostPath));
        }
        break;
      case InferOp:
        Infer(path, TakePath(in));
        break;
      case PatternOp:
        Pattern(path, TakePath(in));
        break;
    }
  }
  return 0;
}
