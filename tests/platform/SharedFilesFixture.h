// A header file of three records in a temporary directory, for the shared
// files' tests, and the files state fresh.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"

namespace quor {

struct FilesFixture : ::testing::Test {
  test::TempDir dir;
  std::string path;
  void SetUp() override {
    ResetFiles();
    path = dir.Path + "/GENERAL.HDR";
    test::WriteFileBytes(path, std::string(3 * 326, 'h'));
  }
};

}  // namespace quor
