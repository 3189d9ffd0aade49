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
    // The error_code form does not throw: a path that cannot be looked up counts as missing.
    if (std::filesystem::exists(dir + "/" + path, error)) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(path);
  }
  if (missing.empty()) return missing;
  missing = "no sample board files at " + dir + ": " + missing;
  const char* ci = std::getenv("CI");
  // Records a failure without leaving the function, so the caller still gets the message.
  if (ci != nullptr && *ci != '\0') ADD_FAILURE() << missing << " (CI is set: the samples must be there)";
  return missing;
}

}  // namespace quor::test
