// A path taken apart, and where it leads: the records the DOS paths and
// their system halves pass between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileRecords.h"

namespace quor {

using PathComponents = std::vector<std::string>;

// A path taken apart: the host directory it starts from and the components
// below it, already normalised. The platform's own files use it.
struct ParsedPath {
  uint16_t IoResult;
  std::string Root;  // the host directory the components are below
  PathComponents Components;
  char Drive;    // the DOS drive the path lies on, or 0 for a host path
  bool DosForm;  // the components are below the drive's root
};

// Where a path leads on this machine.
struct ResolvedPath {
  uint16_t IoResult;     // 0; 3 when a directory on the way is missing; 15 for a drive not mapped
  std::string HostPath;  // the host path, the missing part spelled as given
  bool Exists;           // the whole path names an existing entry
  char Drive;            // the drive letter the path names, or 0
  bool Regular;          // the lookup saw a regular file there itself, not a link
};

}  // namespace quor
