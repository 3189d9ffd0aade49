// The Windows platform half on the real file API (under wine here): drive
// letters as they are, a QUOR_DRIVE_x and an inferred drive, ".." kept
// inside a drive, long paths; shared opens, their errors, locks between two
// handles, nothing denied to another open, reads that keep the position.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DosPaths.h"
#include "platform/HostSystem.h"
#include "platform/SharedFiles.h"
#include "platform/WideTextWindows.h"
#include "support/BoardWriter.h"

namespace quor {
namespace {

using test::TempDir;
using test::WriteFileBytes;

void ClearDriveVariables() {
  std::string name = "QUOR_DRIVE_A";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    name.back() = letter;
    SetEnvironmentVariableA(name.c_str(), nullptr);
    _putenv_s(name.c_str(), "");
  }
}

// A board directory in a temporary folder, named as Windows names it.
struct WindowsFixture : ::testing::Test {
  TempDir dir;
  std::string Root;  // Z:\tmp\quor-test-...
  void SetUp() override {
    ClearDriveVariables();
    ResetFiles();
    Root = CanonicalPath(dir.Path);
    CreateDirectoryW(WideHostPath(Root + "\\RG").c_str(), nullptr);
    CreateDirectoryW(WideHostPath(Root + "\\RG\\DATA").c_str(), nullptr);
    WriteFileBytes(Root + "\\RG\\DATA\\SCHEME.DAT", std::string(2 * 326, 'h'));
  }
  void TearDown() override {
    ClearDriveVariables();
    ResetFiles();
  }
};

// A drive letter that names no drive on this machine.
char MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Y'; letter >= 'D'; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) return letter;
  }
  return 0;
}

TEST_F(WindowsFixture, PathsLeadWhereWindowsTakesThem) {
  const char missing = MissingDrive();
  ASSERT_NE(missing, 0);
  _putenv_s("QUOR_DRIVE_Q", Root.c_str());
  ResetFiles();
  struct Row {
    const char* name;
    std::string path;
    uint16_t ioResult;
    bool exists;
  };
  const std::vector<Row> rows = {
      {"a file", Root + "\\RG\\DATA\\SCHEME.DAT", 0, true},
      {"in another case", Root + "\\rg\\data\\scheme.dat", 0, true},
      {"with forward slashes", Root + "/RG/DATA/SCHEME.DAT", 0, true},
      {"a missing file", Root + "\\RG\\DATA\\NONE.DAT", 0, false},
      {"a missing directory on the way", Root + "\\RG\\NONE\\SCHEME.DAT", IoPathNotFound, false},
      {"a file on the way", Root + "\\RG\\DATA\\SCHEME.DAT\\X", IoPathNotFound, false},
      {"a drive set by QUOR_DRIVE_Q", "Q:\\RG\\DATA\\SCHEME.DAT", 0, true},
      {"\"..\" never above the drive's directory", "Q:\\..\\..\\RG\\DATA\\SCHEME.DAT", 0, true},
      {"a drive that does not exist", std::string(1, missing) + ":\\RG\\DATA\\SCHEME.DAT", IoInvalidDrive, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ResolvedPath resolved = ResolvePath(row.path);
    EXPECT_EQ(resolved.IoResult, row.ioResult);
    EXPECT_EQ(resolved.Exists, row.exists);
  }
  EXPECT_EQ(ResolvePath("Q:\\RG\\DATA\\SCHEME.DAT").HostPath, Root + "\\RG\\DATA\\SCHEME.DAT");
}

// A directory far past the old limit of 260 characters is still reached.
TEST_F(WindowsFixture, LongPathsAreFound) {
  std::string path = Root;
  for (int i = 0; i < 30; ++i) {
    path += "\\directory" + std::to_string(i);
    ASSERT_TRUE(CreateDirectoryW(WideHostPath(path).c_str(), nullptr)) << path;
  }
  ASSERT_GT(path.size(), 300u);
  WriteFileBytes(path + "\\MBASES.DAT", "x");
  EXPECT_TRUE(ResolvePath(path + "\\MBASES.DAT").Exists);
  DosFile file;
  SetShareMode(ReadShareMode);
  EXPECT_EQ(OpenFile(file, path + "\\MBASES.DAT", 1), IoOk);
  CloseFile(file);
}

// A stored C:\RG\DATA\ means the real drive C: where it is there, else the
// drive whose folder holds the board (a DOS host's drive C: in a folder).
TEST_F(WindowsFixture, ADriveIsInferredOnlyWhereTheStoredPathIsNotOnIt) {
  CreateDirectoryW(WideHostPath(Root + "\\windows").c_str(), nullptr);
  EXPECT_FALSE(InferDrive(Root + "\\windows", "C:\\windows\\"));
  EXPECT_TRUE(InferDrive(Root + "\\RG", "C:\\RG\\DATA\\"));
  EXPECT_TRUE(ResolvePath("C:\\RG\\DATA\\SCHEME.DAT").Exists);
  ResetFiles();
  _putenv_s("QUOR_DRIVE_C", "C:\\");
  ResetFiles();
  EXPECT_FALSE(InferDrive(Root + "\\RG", "C:\\RG\\DATA\\")) << "QUOR_DRIVE_C is taken as it is";
}

TEST_F(WindowsFixture, OpenErrorsAreTheDosNumbers) {
  struct Row {
    const char* name;
    std::string path;
    uint16_t ioResult;
  };
  const std::vector<Row> rows = {
      {"a missing file", Root + "\\RG\\DATA\\NONE.DAT", IoFileNotFound},
      {"a missing directory", Root + "\\RG\\NONE\\SCHEME.DAT", IoPathNotFound},
      {"a directory", Root + "\\RG\\DATA", IoAccessDenied},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DosFile file;
    SetShareMode(ReadShareMode);
    EXPECT_EQ(OpenFile(file, row.path, 326), row.ioResult);
    EXPECT_FALSE(IsOpen(file));
  }
  EXPECT_FALSE(SystemErrorText(ERROR_FILE_NOT_FOUND).empty());
  EXPECT_TRUE(PlainAccessDenied(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(PlainAccessDenied(ERROR_WRITE_PROTECT));
}

// Windows locks are per handle: a second open of the same header, as
// another node's, meets the first one's lock on the same bytes only.
TEST_F(WindowsFixture, ALockKeepsAnotherHandleOutOfItsBytesOnly) {
  const std::string path = Root + "\\RG\\DATA\\SCHEME.DAT";
  DosFile mine, other;
  SetShareMode(UpdateShareMode);
  ASSERT_EQ(OpenFile(mine, path, 1), IoOk);
  SetShareMode(UpdateShareMode);
  ASSERT_EQ(OpenFile(other, path, 1), IoOk) << "nothing is denied to another open";
  ASSERT_EQ(LockRegion(mine, LockOp, 0, 326), IoOk);
  EXPECT_EQ(LockRegion(other, LockOp, 0, 326), IoLockViolation);
  EXPECT_TRUE(RegionLockedByOther(other, 0, 326));
  EXPECT_FALSE(RegionLockedByOther(other, 326, 326));
  EXPECT_EQ(LockRegion(other, LockOp, 326, 326), IoOk);
  EXPECT_EQ(LockRegion(mine, LockOp, 0, 0), IoInvalidFunction) << "a length of 0 guards nothing";
  EXPECT_EQ(LockRegion(mine, UnlockOp, 0, 326), IoOk);
  EXPECT_FALSE(RegionLockedByOther(other, 0, 326));
  EXPECT_EQ(LockRegion(other, LockOp, 0, 326), IoOk);
  CloseFile(mine);
  CloseFile(other);
}

// Another node may read, write and delete (rename over) a file Quor has
// open: nothing is denied to it. (Wine refuses a rename onto a file that
// is open at all, so the rename itself is not tried here.)
TEST_F(WindowsFixture, NothingIsDeniedToAnotherNode) {
  const std::string path = Root + "\\RG\\DATA\\SCHEME.DAT";
  for (const uint8_t mode : {ReadShareMode, UpdateShareMode}) {
    SCOPED_TRACE(mode == ReadShareMode ? "read" : "update");
    DosFile file;
    SetShareMode(mode);
    ASSERT_EQ(OpenFile(file, path, 326), IoOk);
    HANDLE other = CreateFileW(WideHostPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    CloseFile(file);
  }
}

TEST_F(WindowsFixture, ReadsKeepOrMoveThePositionAsTheirCallersExpect) {
  DosFile file;
  SetShareMode(ReadShareMode);
  ASSERT_EQ(OpenFile(file, Root + "\\RG\\DATA\\SCHEME.DAT", 326), IoOk);
  std::vector<uint8_t> records(2 * 326);
  size_t got = 0;
  ASSERT_EQ(SeekRecord(file, 1), IoOk);
  ASSERT_EQ(ReadRecordsAt(file, 0, records.data(), 2, got), IoOk);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(FilePosRecords(file), 1) << "a read at an offset keeps the position";
  ASSERT_EQ(ReadRecord(file, records.data()), IoOk);
  EXPECT_EQ(FilePosRecords(file), 2);
  EXPECT_EQ(ReadRecord(file, records.data()), IoShortRead);
  EXPECT_EQ(FilePosRecords(file), 2) << "a short read moves nothing";
  EXPECT_EQ(SeekRecord(file, -1), IoNegativeSeek);
  EXPECT_EQ(FileSizeRecords(file), 2);
  CloseFile(file);
}

}  // namespace
}  // namespace quor
