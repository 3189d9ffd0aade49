// Storage of the review's shared state, and CheckIo.
#include "review/ReviewState.h"

#include "platform/SharedFiles.h"

namespace quor {

ReviewState Review;

void ResetReview() {
  // The TextBuffer pointer is overwritten, not released, so reset only while no buffer is held.
  Review = ReviewState{};
}

void CheckIo(const IoStatus& status, std::string_view path, FileStep step) {
  if (status.Result == IoOk) return;
  if (Review.Failure.IoResult == 0) {
    // Unconfirmed sets both flags, so Finish reports a failed update whose byte was written.
    Review.Failure = {status.Result, step != FileStep::Read, std::string(path), status.SysError, status.Drive,
                      step == FileStep::Unconfirmed};
  }
  Review.StopFlag = true;
}

}  // namespace quor
