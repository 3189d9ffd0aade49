// A temporary directory for the DOS paths' tests, no drive mapped from the
// environment, and the files state fresh.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"

namespace quor {

struct DrivesFixture : ::testing::Test {
  test::TempDir dir;
  void SetUp() override {
    test::ClearDriveVariables();
    ResetFiles();
  }
  void TearDown() override {
    test::ClearDriveVariables();
    ResetFiles();
  }
  std::string At(const std::string& rel) const { return dir.Path + "/" + rel; }
  void Mkdir(const std::string& rel) const { mkdir(At(rel).c_str(), 0755); }
  void Touch(const std::string& rel, std::string_view bytes = "x") const { test::WriteFileBytes(At(rel), bytes); }
};

}  // namespace quor
