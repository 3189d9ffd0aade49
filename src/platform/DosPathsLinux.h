// What only the Linux half of DOS paths keeps for the run: the directories'
// listings and the walks kept, and the inotify watches that keep them true.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/NameTable.h"

namespace quor {

// A directory's entries, read when a name had no exact spelling there and
// kept for the run: a board of many bases is not read once per file.
// Where the system tells of every change made to the directory, the
// listing follows those changes as they come and tells what is there
// without a look; elsewhere (a network file system) a name it holds is
// looked at, and the directory's times tell whether it may have gained one
// it lacks.
struct KeptListing {
  NameTable Names;  // each with what the directory said it is (a link: Other)
  int64_t ChangedNs;  // the directory's last change (mtime or ctime) when read
  bool Settled;       // it had stood unchanged a while when read, so an unchanged
                      // directory still holds exactly these entries
  int32_t Watch = -1;   // the system's watch that keeps it up to date; -1: none
  uint64_t Device = 0;  // the directory it lists
  uint64_t Inode = 0;
  uint64_t Version = 0;  // moves on with every change taken in
};

// What one of the system's watches serves.
struct WatchUse {
  std::vector<std::string> Listings;  // host directories it keeps listed
  std::vector<std::string> Paths;     // watched entries: itself, or (a directory's watch) one it holds
};

// A directory walked once, component by component, and where it led: each
// base's files are looked up in it without the walk. A component found only
// in another case than asked is believed while the directory holding it
// stands unchanged, since an entry made there could be the spelling asked.
struct KeptDirectory {
  std::string HostPath;
  std::vector<std::string> CaseFoundIn;    // host directories holding such a component
  std::vector<int64_t> CaseFoundChangedNs;  // each one's last change when it was read
  std::vector<uint64_t> CaseFoundVersion;   // each one's listing's version then, when watched
};

struct PathCachesState {
  std::map<std::string, KeptListing> Listings;  // by host directory
  std::map<std::string, KeptDirectory> KeptDirectories;  // by the directory as asked, below its host root
  uint64_t KeptDirectoryChanges;  // directories kept or forgotten, counted
  // The kept directory the last parse's directory led to, while neither
  // has changed since.
  const KeptDirectory* LastWalkKept;
  uint64_t LastWalkParse;
  uint64_t LastWalkChanges;
  std::string KeyScratch;  // a directory's key, built in place for each lookup
  // The system's watches on listed directories and watched entries (an
  // inotify handle): -1 none yet, -2 none to be had this run.
  int64_t ListingWatches = -1;
  int WatchHolderSignal = -1;  // the pipe that tells the process holding them at the end to end
  std::map<int32_t, WatchUse> Watches;
  // The directory of the last lookups in a row, and how many: one asked for
  // name after name (the message directory, once per base) is listed and
  // watched where the system tells of its changes, instead of a look at
  // each name.
  std::string LookupRunDir;
  uint32_t LookupRunCount = 0;
};

extern PathCachesState PathCaches;

}  // namespace quor
