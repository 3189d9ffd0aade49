// CheckDirectory and FileExists: the drive forms, the trailing separator,
// the current drive put back, find-first patterns.
#include "platform/FileChecks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"

namespace quor {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Drive C: on one temporary directory holding RG\ (with RENEGADE.DAT, a
// hidden file and a directory DATA), drive D: on another holding RG\.
struct FileChecksFixture : ::testing::Test {
  TempDir c, d;
  void SetUp() override {
    mkdir((c.Path + "/RG").c_str(), 0755);
    mkdir((c.Path + "/RG/DATA").c_str(), 0755);
    mkdir((d.Path + "/RG").c_str(), 0755);
    WriteFileBytes(c.Path + "/RG/RENEGADE.DAT", "x");
    WriteFileBytes(c.Path + "/RG/.hidden", "x");
    setenv("QUOR_DRIVE_C", c.Path.c_str(), 1);
    setenv("QUOR_DRIVE_D", d.Path.c_str(), 1);
    unsetenv("QUOR_DRIVE_E");
    ResetFiles();
  }
  void TearDown() override {
    unsetenv("QUOR_DRIVE_C");
    unsetenv("QUOR_DRIVE_D");
    ResetFiles();
  }
};

TEST_F(FileChecksFixture, CheckDirectoryOnTheDriveForms) {
  struct Row {
    const char* path;
    bool result;
    const char* after;
  };
  const Row rows[] = {
      {"C:\\RG", true, "C:\\RG\\"},
      {"C:\\RG\\", true, "C:\\RG\\"},
      {"c:\\rg", true, "c:\\rg\\"},
      {"C:\\RG\\RENEGADE.DAT", false, "C:\\RG\\RENEGADE.DAT\\"},  // a file
      {"C:\\NOWHERE", false, "C:\\NOWHERE\\"},
      {"C:\\RG\\\\", true, "C:\\RG\\\\"},  // only the last backslash comes off
      {"C:\\", true, "C:\\"},
      {"C:", true, "C:\\"},
      {"\\", true, "\\"},
      {"", true, "\\"},
      {"E:\\RG", false, "E:\\RG\\"},  // a drive that is not mapped
      {"E:", false, "E:\\"},
      {"D:\\RG", true, "D:\\RG\\"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("[") + r.path + "]");
    ResetFiles();
    std::string path = r.path;
    EXPECT_EQ(CheckDirectory(path), r.result);
    EXPECT_EQ(path, r.after);
    EXPECT_EQ(Paths.CurrentDrive, 0);  // put back as it was
  }
}

TEST_F(FileChecksFixture, CheckDirectoryOnHostPaths) {
  struct Row {
    std::string path;
    bool result;
    std::string after;
  };
  const Row rows[] = {
      {c.Path + "/RG", true, c.Path + "/RG/"},
      {c.Path + "/rg/", true, c.Path + "/rg/"},
      {c.Path + "/RG/RENEGADE.DAT", false, c.Path + "/RG/RENEGADE.DAT/"},
      {c.Path + "/missing", false, c.Path + "/missing/"},
      {"/", true, "/"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    std::string path = r.path;
    EXPECT_EQ(CheckDirectory(path), r.result);
    EXPECT_EQ(path, r.after);
  }
}

TEST_F(FileChecksFixture, OnlyTheCurrentDrivesDirectoryIsPutBack) {
  ASSERT_TRUE(SelectDrive('C'));
  Paths.DriveDirs['C' - 'A'] = "RG";
  std::string path = "D:\\RG";
  EXPECT_TRUE(CheckDirectory(path));
  EXPECT_EQ(Paths.CurrentDrive, 'C');
  EXPECT_EQ(Paths.DriveDirs['C' - 'A'], "RG");
  EXPECT_EQ(Paths.DriveDirs['D' - 'A'], "RG");  // D: keeps its new directory

  // A path relative to C:'s directory, and a failed change that still puts C: back.
  path = "DATA";
  EXPECT_TRUE(CheckDirectory(path));
  EXPECT_EQ(Paths.DriveDirs['C' - 'A'], "RG");
  path = "E:\\RG";
  EXPECT_FALSE(CheckDirectory(path));
  EXPECT_EQ(Paths.CurrentDrive, 'C');
  EXPECT_EQ(Paths.DriveDirs['C' - 'A'], "RG");
}

TEST_F(FileChecksFixture, FileExistsMatchesEntriesAndPatterns) {
  mkdir((d.Path + "/RG/RENEGADE.DAT").c_str(), 0755);  // a directory of that name
  // A long name is looked for whole: its first 79 characters name nothing.
  std::string longDir = c.Path + "/RG/";
  std::string longName = longDir + std::string(150 - longDir.size(), 'N');
  WriteFileBytes(longName, "x");
  struct Row {
    std::string name;
    bool exists;
  };
  const Row rows[] = {
      {"C:\\RG\\RENEGADE.DAT", true},
      {"C:\\RG\\renegade.dat", true},
      {c.Path + "/rg/RENEGADE.DAT", true},
      {"C:\\RG\\SCHEME.DAT", false},
      {"C:\\RG\\DATA", true},  // a directory
      {"C:\\RG\\.HIDDEN", true},
      {"C:\\RG\\R*.*", true},
      {"C:\\RG\\RENEGAD?.DAT", true},
      {"C:\\RG\\*.HDR", false},
      {"C:\\NOWHERE\\RENEGADE.DAT", false},
      {"E:\\RG\\RENEGADE.DAT", false},
      {"D:\\RG\\RENEGADE.DAT", true},  // the directory passes
      {"C:\\RG\\", false},
      {longName, true},
      {longName.substr(0, 79), false},
      {longName + "MORE", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FileExists(r.name), r.exists);
  }
}

}  // namespace
}  // namespace quor
