// An entry watched on Windows (under wine here), as the scan watches a long
// MBASES.DAT: every change the board or a tool makes to it is told, even one
// that leaves its size and times as they were, and a change to another file
// of its directory is not taken for one of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "platform/WideTextWindows.h"
#include "support/BoardWriter.h"

namespace quor {
namespace {

using test::TempDir;
using test::WriteFileBytes;

constexpr auto NewsWithin = std::chrono::seconds(20);

std::wstring Wide(const std::string& path) {
  return WideHostPath(path);
}

struct Times {
  FILETIME Created, Written;
};

Times TimesOf(const std::string& path) {
  Times times{};
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(file, &times.Created, nullptr, &times.Written);
  CloseHandle(file);
  return times;
}

// Bytes written over the file's first ones, then its times set back to
// what they were: only the system's news tells of it.
bool WriteKeepingTimes(const std::string& path, const std::string& bytes, const Times& times) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && SetFileTime(file, &times.Created, nullptr, &times.Written);
  CloseHandle(file);
  return ok;
}

// A directory holding the watched list and another file beside it.
struct WatchFixture : ::testing::Test {
  TempDir dir;
  std::string Data, List, Beside, Sentinel;
  void SetUp() override { Fresh(); }
  void TearDown() override { ResetFiles(); }

  // The files as at the start, nothing watched.
  void Fresh() {
    ResetFiles();
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(WideFromBytes(dir.Path).c_str(), MAX_PATH, full, nullptr);
    Data = Utf8FromWide(std::wstring_view(full, n)) + "\\DATA";
    CreateDirectoryW(Wide(Data).c_str(), nullptr);
    List = Data + "\\MBASES.DAT";
    Beside = Data + "\\USERS.DAT";
    Sentinel = Data + "\\SENTINEL.DAT";
    WriteFileBytes(List, std::string(3 * 272, 'b'));
    WriteFileBytes(Beside, std::string(100, 'u'));
    WriteFileBytes(Sentinel, "s");
  }

  // The system's news comes when it comes: looked for until it has.
  bool Told(const std::string& path, uint64_t mark) {
    const auto until = std::chrono::steady_clock::now() + NewsWithin;
    while (PathUnchangedSince(path, mark)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(WatchFixture, EveryChangeOfTheEntryIsTold) {
  enum class Change : uint8_t { InPlace, RenamedOver, Removed, AmongMany };
  struct Row {
    const char* name;
    Change change;
  };
  const Row rows[] = {
      {"written in place, its size and times kept", Change::InPlace},
      {"another list of its size and times renamed over it", Change::RenamedOver},
      {"removed", Change::Removed},
      {"written once among more changes than one read of news holds", Change::AmongMany},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fresh();
    const uint64_t mark = WatchPath(List);
    ASSERT_NE(mark, 0u) << "a local disk's entry is watched";
    EXPECT_TRUE(PathUnchangedSince(List, mark));
    const Times times = TimesOf(List);
    switch (r.change) {
      case Change::InPlace: ASSERT_TRUE(WriteKeepingTimes(List, "changed", times)); break;
      case Change::RenamedOver: {
        const std::string copy = Data + "\\MBASES.NEW";
        WriteFileBytes(copy, std::string(3 * 272, 'c'));
        ASSERT_TRUE(WriteKeepingTimes(copy, "c", times));
        ASSERT_TRUE(MoveFileExW(Wide(copy).c_str(), Wide(List).c_str(), MOVEFILE_REPLACE_EXISTING));
        break;
      }
      case Change::Removed: ASSERT_TRUE(DeleteFileW(Wide(List).c_str())); break;
      case Change::AmongMany:
        for (int i = 0; i < 1000; ++i) {
          const std::string other = Data + "\\N" + std::to_string(i) + ".TMP";
          WriteFileBytes(other, "n");
          DeleteFileW(Wide(other).c_str());
          if (i == 500) {
            ASSERT_TRUE(WriteKeepingTimes(List, "changed", times));
          }
        }
        break;
    }
    EXPECT_TRUE(Told(List, mark));
  }
}

// The board's nodes write the other files of the directory all along: none
// of that is news of the list, which would then be read again each time.
TEST_F(WatchFixture, AChangeBesideItIsNoChangeOfIt) {
  const uint64_t mark = WatchPath(List);
  const uint64_t sentinel = WatchPath(Sentinel);
  ASSERT_NE(mark, 0u);
  ASSERT_NE(sentinel, 0u);
  WriteFileBytes(Beside, std::string(200, 'v'));
  const std::string made = Data + "\\MBASES.BAK";
  WriteFileBytes(made, "x");
  ASSERT_TRUE(DeleteFileW(Wide(made).c_str()));
  // The news comes in order: once the sentinel's has come, so has the rest.
  WriteFileBytes(Sentinel, "t");
  ASSERT_TRUE(Told(Sentinel, sentinel));
  EXPECT_TRUE(PathUnchangedSince(List, mark));
}

}  // namespace
}  // namespace quor
