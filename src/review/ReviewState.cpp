// Storage of the review's shared state, and a failed step's record.
#include "review/ReviewState.h"

#include "platform/SharedFiles.h"

namespace quor {

ReviewState Review;

void ResetReview() {
  // The TextBuffer pointer is overwritten, not released, so reset only while no buffer is held.
  Review = ReviewState{};
}

ScanFailureRecord FailureOf(const IoStatus& status, std::string_view path, FileStep step) {
  if (status.Result == IoOk) return ScanFailureRecord{};
  return {.IoResult = status.Result,
          .Update = step != FileStep::Read,
          .Path = std::string(path),
          .SysError = status.SysError,
          .Drive = status.Drive,
          .Unconfirmed = step == FileStep::Unconfirmed};
}

}  // namespace quor
