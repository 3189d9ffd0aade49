// Start-up environment detection on the console, and the allocation policy.
#include "platform/Environment.h"

#include <cstdlib>

#include "terminal/Console.h"

namespace quor {

PlatformState Platform;

namespace {
constexpr uint8_t RowsWhenUnreported = 25;
}  // namespace

void ResetPlatform() {
  Platform = PlatformState{};
  Platform.AllocationsLeft = -1;
}

EnvironmentRecord DetectEnvironment() {
  // No DESQview and no Windows host here: the key wait blocks in the
  // operating system instead of giving up time slices.
  return {Console.Monochrome ? MonoSegment : ColourSegment, Console.Rows != 0 ? Console.Rows : RowsWhenUnreported};
}

void* Allocate(size_t bytes) {
  if (Platform.AllocationsLeft == 0) return nullptr;
  if (Platform.AllocationsLeft > 0) --Platform.AllocationsLeft;
  return std::calloc(1, bytes);
}

void Release(void* block) {
  std::free(block);
}

}  // namespace quor
