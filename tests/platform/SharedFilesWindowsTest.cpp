// The Windows half on the file API (under wine here): paths as Windows takes
// them, long paths, the open errors, locks between two handles, nothing
// denied to another open; and the Windows calls made to fail through their
// table, as a failing disk, a network share or another program's lock would.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "platform/SharedFilesWindows.h"
#include "platform/WideTextWindows.h"
#include "support/BoardWriter.h"

namespace quor {
namespace {

using test::TempDir;
using test::WriteFileBytes;

std::string FullPath(const std::string& path) {
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(WideFromBytes(path).c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? Utf8FromWide(std::wstring_view(full, n)) : path;
}

// A board directory in a temporary folder, named as Windows names it.
struct WindowsFixture : ::testing::Test {
  TempDir dir;
  std::string Root;  // Z:\tmp\quor-test-...
  std::string Scheme;
  void SetUp() override {
    test::ClearDriveVariables();
    ResetFiles();
    Root = FullPath(dir.Path);
    CreateDirectoryW(WideHostPath(Root + "\\RG").c_str(), nullptr);
    CreateDirectoryW(WideHostPath(Root + "\\RG\\DATA").c_str(), nullptr);
    Scheme = Root + "\\RG\\DATA\\SCHEME.DAT";
    WriteFileBytes(Scheme, std::string(2 * 326, 'h'));
  }
  void TearDown() override {
    test::ClearDriveVariables();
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
      {"a file", Scheme, 0, true},
      {"in another case", Root + "\\rg\\data\\scheme.dat", 0, true},
      {"with forward slashes", Root + "/RG/DATA/SCHEME.DAT", 0, true},
      {"a missing file", Root + "\\RG\\DATA\\NONE.DAT", 0, false},
      {"a missing directory on the way", Root + "\\RG\\NONE\\SCHEME.DAT", IoPathNotFound, false},
      {"a file on the way", Scheme + "\\X", IoPathNotFound, false},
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
  EXPECT_EQ(ResolvePath("Q:\\RG\\DATA\\SCHEME.DAT").HostPath, Scheme);
}

// A drive's root is inferred from a board named by its drive or its share,
// even at the root of either.
TEST(WindowsPaths, TheDriveIsInferredFromWhereTheBoardLies) {
  struct Row {
    const char* name;
    const char* boardDir;
    const char* root;
  };
  const Row rows[] = {
      {"an emulator's folder", "D:\\dosbox\\RG", "D:\\dosbox"},
      {"the drive itself", "C:\\RG", "C:\\"},
      {"a share", "\\\\server\\boards\\BBS\\RG", "\\\\server\\boards\\BBS"},
      {"a share's own root", "\\\\server\\RG\\RG", "\\\\server\\RG"},
      {"a board at the root of a drive", "R:\\", "R:\\"},
      {"a board at the root of a share", "\\\\server\\board", "\\\\server\\board"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(InferredDriveRoot(r.boardDir, "C:\\RG\\DATA\\"), r.root);
  }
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
  EXPECT_TRUE(ResolvePath(path + "/MBASES.DAT").Exists) << "a long path with '/' in it";
  DosFile file;
  EXPECT_EQ(OpenFile(file, path + "\\MBASES.DAT", 1, OpenFor::Reading).Result, IoOk);
  CloseFile(file);
}

TEST_F(WindowsFixture, OpenErrorsAreTheDosNumbersWithTheSystemsWords) {
  struct Row {
    const char* name;
    std::string path;
    uint16_t ioResult;
    const char* words;  // of the system's error; null: none
  };
  const std::vector<Row> rows = {
      {"a missing file", Root + "\\RG\\DATA\\NONE.DAT", IoFileNotFound, nullptr},
      {"a missing directory", Root + "\\RG\\NONE\\SCHEME.DAT", IoPathNotFound, nullptr},
      {"a directory", Root + "\\RG\\DATA", IoAccessDenied, "is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DosFile file;
    const IoStatus status = OpenFile(file, row.path, 326, OpenFor::Reading);
    EXPECT_EQ(status.Result, row.ioResult);
    EXPECT_EQ(SystemErrorWords(status.SysError), row.words == nullptr ? "" : row.words);
    EXPECT_FALSE(IsOpen(file));
  }
  EXPECT_EQ(SystemErrorWords(ERROR_ACCESS_DENIED), "access denied");
  const std::string words = SystemErrorWords(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(words.empty());
  EXPECT_NE(words.back(), '.') << "one line, no full stop: " << words;
  EXPECT_EQ(words.find('\n'), std::string::npos);
}

// Windows locks are per handle: a second open of the same header, as
// another node's, meets the first one's lock on the same bytes only.
TEST_F(WindowsFixture, ALockKeepsAnotherHandleOutOfItsBytesOnly) {
  DosFile mine, other;
  ASSERT_EQ(OpenFile(mine, Scheme, 1, OpenFor::Update).Result, IoOk);
  ASSERT_EQ(OpenFile(other, Scheme, 1, OpenFor::Update).Result, IoOk) << "nothing is denied to another open";
  ASSERT_EQ(LockRegion(mine, LockOp, 0, 326).Result, IoOk);
  EXPECT_EQ(LockRegion(other, LockOp, 0, 326).Result, IoLockViolation);
  EXPECT_TRUE(RegionLockedByOther(other, 0, 326));
  EXPECT_FALSE(RegionLockedByOther(other, 326, 326));
  EXPECT_EQ(LockRegion(other, LockOp, 326, 326).Result, IoOk);
  EXPECT_EQ(LockRegion(mine, UnlockOp, 0, 326).Result, IoOk);
  EXPECT_FALSE(RegionLockedByOther(other, 0, 326));
  EXPECT_EQ(LockRegion(other, LockOp, 0, 326).Result, IoOk);
  CloseFile(mine);
  CloseFile(other);
}

// Another node may read, write and delete (rename over) a file Quor has
// open: nothing is denied to it. (Wine refuses a rename onto a file that
// is open at all, so the rename itself is not tried here.)
TEST_F(WindowsFixture, NothingIsDeniedToAnotherNode) {
  for (const OpenFor access : {OpenFor::Reading, OpenFor::Update}) {
    SCOPED_TRACE(access == OpenFor::Reading ? "reading" : "update");
    DosFile file;
    ASSERT_EQ(OpenFile(file, Scheme, 326, access).Result, IoOk);
    HANDLE other = CreateFileW(WideHostPath(Scheme).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    CloseFile(file);
  }
}

// What an open brought instead of a file on a disk: the other end of a
// pipe, or a device.
HANDLE WINAPI OpenedPipe(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  HANDLE read = INVALID_HANDLE_VALUE, write = INVALID_HANDLE_VALUE;
  if (!CreatePipe(&read, &write, nullptr, 0)) return INVALID_HANDLE_VALUE;
  CloseHandle(write);
  return read;
}
HANDLE WINAPI OpenedDevice(LPCWSTR, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  return CreateFileW(L"NUL", access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}
int Closed = 0;
BOOL WINAPI CountedClose(HANDLE handle) {
  ++Closed;
  return CloseHandle(handle);
}

// A pipe or a device at a board file's path is no board file: refused at
// once, its handle let go, in words that say so (a read from a pipe would
// wait for its partner; a device does what it does).
TEST_F(WindowsFixture, OnlyAFileOnADiskIsOpened) {
  struct Row {
    const char* name;
    decltype(&::CreateFileW) open;  // null: the system's own
    std::string path;
  };
  const Row rows[] = {
      {"a pipe", OpenedPipe, Scheme},
      {"a device", OpenedDevice, Scheme},
      {"a device's name as the file's", nullptr, Root + "\\RG\\DATA\\NUL.HDR"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FileSystemCalls calls = WindowsFileCalls();
    if (row.open != nullptr) calls.Open = row.open;
    calls.Close = CountedClose;
    Files.Calls = &calls;
    Closed = 0;
    for (const OpenFor access : {OpenFor::Reading, OpenFor::Update}) {
      DosFile file;
      const IoStatus status = OpenFile(file, row.path, 326, access);
      EXPECT_EQ(status.Result, IoAccessDenied);
      EXPECT_EQ(SystemErrorWords(status.SysError), "not a regular file");
      EXPECT_FALSE(IsOpen(file));
    }
    EXPECT_EQ(Closed, 2) << "each handle let go";
    Files.Calls = nullptr;
  }
}

// The fault a case puts into one call: it fails with Error, or (Error 0)
// succeeds having moved nothing.
DWORD FaultError = 0;

HANDLE WINAPI FailingOpen(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  SetLastError(FaultError);
  return INVALID_HANDLE_VALUE;
}
BOOL WINAPI FailingRead(HANDLE, LPVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
  *done = 0;
  SetLastError(FaultError);
  return FaultError == 0;
}
BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
  *done = 0;
  SetLastError(FaultError);
  return FaultError == 0;
}
BOOL WINAPI FailingFlush(HANDLE) {
  SetLastError(FaultError);
  return FALSE;
}
BOOL WINAPI FailingLock(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED) {
  SetLastError(FaultError);
  return FALSE;
}

TEST_F(WindowsFixture, FailingCallsAreToldAsTheirResultsWithTheirCause) {
  enum class Step : uint8_t { Open, Read, Write, Sync, Lock };
  struct Row {
    const char* name;
    Step step;
    DWORD error;
    uint16_t result;
    size_t got;  // bytes a read says it brought
  };
  const Row rows[] = {
      // Another program's share mode or lock, at each step: 32 or 33, for
      // the scan and the write-back to wait for.
      {"another program's open in the way", Step::Open, ERROR_SHARING_VIOLATION, IoSharingViolation, 0},
      {"a lock in the way of an open (a network share)", Step::Open, ERROR_LOCK_VIOLATION, IoLockViolation, 0},
      {"another program's open in the way of a read", Step::Read, ERROR_SHARING_VIOLATION, IoSharingViolation, 0},
      {"a lock the share could not take for a read", Step::Read, ERROR_LOCK_FAILED, IoLockViolation, 0},
      {"a node's lock in the way of a write", Step::Write, ERROR_LOCK_VIOLATION, IoLockViolation, 0},
      {"another program's open in the way of a write", Step::Write, ERROR_SHARING_VIOLATION, IoSharingViolation, 0},
      {"a volume another program has locked", Step::Write, ERROR_DRIVE_LOCKED, IoSharingViolation, 0},
      {"another program's open in the way of a lock", Step::Lock, ERROR_SHARING_VIOLATION, IoSharingViolation, 0},
      {"a share gone", Step::Open, ERROR_BAD_NETPATH, IoPathNotFound, 0},
      {"a read at the end", Step::Read, ERROR_HANDLE_EOF, IoOk, 0},
      {"a node's lock in the way of a read", Step::Read, ERROR_LOCK_VIOLATION, IoLockViolation, 0},
      {"a device fault on a read", Step::Read, ERROR_CRC, IoAccessDenied, 0},
      {"a write that takes nothing", Step::Write, 0, IoWriteFailed, 0},
      {"a full disk", Step::Write, ERROR_DISK_FULL, IoAccessDenied, 0},
      {"a sync on a share that fails", Step::Sync, ERROR_NETNAME_DELETED, IoAccessDenied, 0},
      {"a file system without locks", Step::Lock, ERROR_NOT_SUPPORTED, IoInvalidFunction, 0},
      {"a device that takes no locks", Step::Lock, ERROR_INVALID_FUNCTION, IoInvalidFunction, 0},
      {"another node's lock", Step::Lock, ERROR_LOCK_VIOLATION, IoLockViolation, 0},
      // A fault, not a system without locks: 5, in the system's words.
      {"a device fault on a lock", Step::Lock, ERROR_CRC, IoAccessDenied, 0},
      {"a share gone at a lock", Step::Lock, ERROR_NETNAME_DELETED, IoAccessDenied, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FaultError = r.error;
    FileSystemCalls calls = WindowsFileCalls();
    switch (r.step) {
      case Step::Open: calls.Open = FailingOpen; break;
      case Step::Read: calls.Read = FailingRead; break;
      case Step::Write: calls.Write = FailingWrite; break;
      case Step::Sync: calls.Flush = FailingFlush; break;
      case Step::Lock: calls.Lock = FailingLock; break;
    }
    Files.Calls = &calls;
    DosFile file;
    IoStatus status = OpenFile(file, Scheme, 326, OpenFor::Update);
    if (r.step != Step::Open) {
      ASSERT_EQ(status.Result, IoOk);
      uint8_t bytes[326] = {};
      size_t got = 99;
      switch (r.step) {
        case Step::Read: status = ReadBytesAt(file, 0, bytes, sizeof bytes, got); break;
        case Step::Write: status = WriteBytesAt(file, 0, bytes, sizeof bytes); break;
        case Step::Sync: status = SyncFile(file); break;
        case Step::Lock: status = LockRegion(file, LockOp, 0, 326); break;
        case Step::Open: break;
      }
      if (r.step == Step::Read) {
        EXPECT_EQ(got, r.got);
      }
      CloseFile(file);
    }
    EXPECT_EQ(status.Result, r.result);
    // The cause travels with the result, for the closing screen's words.
    if (r.result != IoOk && r.error != 0) {
      EXPECT_EQ(status.SysError, static_cast<int>(r.error));
    }
    EXPECT_FALSE(IsOpen(file));
    Files.Calls = nullptr;
  }
  EXPECT_EQ(test::ReadFileBytes(Scheme), std::vector<uint8_t>(2 * 326, 'h')) << "no failure wrote anything";
}

}  // namespace
}  // namespace quor
