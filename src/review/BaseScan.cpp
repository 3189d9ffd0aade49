// The base scan. (First cut; the scan work replaces it.)
#include "review/BaseScan.h"

#include "review/ReviewState.h"

namespace quor {

void ScanAllBases() {
  Review.StopFlag = true;
}

void ScanBase() {}

}  // namespace quor
