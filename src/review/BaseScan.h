// The scan of every base and the write-back of offered headers.
#pragma once

#include "review/ReviewState.h"

namespace quor {

// The whole review: every base, each waiting message offered. Returns what
// ended it.
ScanOutcome ScanAllBases();

}  // namespace quor
