// Storage of the review's shared state, and CheckIo.
#include "review/ReviewState.h"

#include "platform/SharedFiles.h"

namespace quor {

ReviewState Review;

void ResetReview() {
  Review = ReviewState{};
}

void CheckIo(uint16_t ioResult, std::string_view path, bool update) {
  if (ioResult == 0) return;
  if (Review.Failure.IoResult == 0) {
    Review.Failure = {ioResult, update, std::string(path), Files.LastErrno};
  }
  Review.StopFlag = true;
}

}  // namespace quor
