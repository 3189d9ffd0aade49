// Start-up environment detection and the toolkit's set-up, the allocation
// policy, and the settings of the swap-spawn layer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

struct SwapSpawnSettings {
  std::string SwapDirs;
  uint8_t SwapKinds;
  uint16_t MinResident;
  uint16_t StackSize;
};

struct PlatformState {
  SwapSpawnSettings SwapSpawn;
  // Allocations that may still succeed; negative for no limit. Lets a test
  // make a request fail as it would when memory is short.
  int64_t AllocationsLeft;
};

extern PlatformState Platform;

void ResetPlatform();
void DetectEnvironment();
void ToolkitSetup();
// Releases what ToolkitSetup allocated, at the very end of the run.
void ToolkitRelease();

// The allocation policy: a request that cannot be met yields null.
void* Allocate(size_t bytes);
void Release(void* block);

void SwapSpawnInit(std::string_view swapDirs, uint8_t swapKinds, uint16_t minResident,
                   uint16_t stackSize);

}  // namespace quor
