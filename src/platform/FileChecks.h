// The two tests made on the board directory before anything is opened: does
// a path name a directory that can be entered (and bring it to the form that
// file names are appended to), and does a name match any directory entry.
#pragma once
#include <string>
#include <string_view>

namespace quor {

// True when Path could be made the current directory. Path ends in one
// separator afterwards in every case ('\' for a DOS path, '/' for a host
// path); the current drive and its directory are as they were before.
bool CheckDirectory(std::string& path);
// True when the path names an entry that is there but is not a directory
// (a file given where a directory belongs).
bool NamesNonDirectory(std::string_view path);
// True when at least one entry matches Name (kept whole: a cut would name
// another entry), a find-first pattern: directories and hidden entries match too.
bool FileExists(std::string_view name);

}  // namespace quor
