// The sample boards, found or missed.
#include "support/Samples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace quor::test {

// Finds the sample boards through QUOR_SAMPLES and turns absent ones into a message that a test
// can skip with.
std::string SamplesDir() {
  // The test main names the default beside the checkout.
  const char* named = std::getenv("QUOR_SAMPLES");
  return named != nullptr ? named : "";
}

std::string MissingSamples(std::initializer_list<const char*> relative) {
  const std::string dir = SamplesDir();
  std::string missing;
  for (const char* path : relative) {
    std::error_code error;
    // An empty setting names no directory, not the root.
    if (!dir.empty() && std::filesystem::exists(dir + "/" + path, error)) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(path);
  }
  if (missing.empty()) return missing;
  // One line: it is the skip's reason in the summary of the run.
  missing = "sample board files missing from " + (dir.empty() ? std::string("\"\"") : dir) +
            " (set QUOR_SAMPLES to their directory): " + missing;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && *ci != '\0') ADD_FAILURE() << missing << " (CI is set: the samples must be there)";
  return missing;
}

}  // namespace quor::test
