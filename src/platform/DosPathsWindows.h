// What only the Windows half of DOS paths keeps for the run: the watched
// directories' handles, the read waiting in each for news, and the news.
#pragma once
#include <memory>

namespace quor {

struct SystemWatchState;  // DosPathsWindows.cpp's own
struct PathCachesState {
  std::shared_ptr<SystemWatchState> SystemWatches;
};

extern PathCachesState PathCaches;

}  // namespace quor
