// The base list as the scan walks it while the board changes it: POSIX
// times and renames set up each change.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostdata/HostConfig.h"
#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"

namespace quor {
namespace {

// The base list as the scan walks it, changed once its first base has been
// taken: whether the list is read ahead (it had stood unchanged a while, or
// it is long enough to be watched) or a record at a time (it changed just
// now), every change the board makes is seen, by the list's size, its time
// or the file at its path, or as the system tells of it.
TEST(BaseList, ChangesAreSeenWhetherReadAheadOrNot) {
  // Stems after the four of each row: a list of 68 bases is watched.
  std::vector<std::string> more;
  for (int i = 0; i < 64; ++i) more.push_back("P" + std::to_string(100 + i));
  for (const bool watched : {false, true}) {
  SCOPED_TRACE(watched ? "a long list, watched" : "a short list, looked at");
  const std::vector<std::string> tail = watched ? more : std::vector<std::string>{};
  enum class Change : uint8_t { InPlace, Removed, InsertedFirst, RenamedOver };
  struct Row {
    const char* name;
    bool aged;        // the list's time set a minute back before the walk
    Change change;
    bool timeKept;    // the list's time set back to what it was after the change
    std::vector<std::string> walked;
  };
  const Row rows[] = {
      {"just written, rewritten in place within its clock's grain", false, Change::InPlace, true,
       {"AA", "BB", "EE", "DD"}},
      {"read ahead, rewritten in place", true, Change::InPlace, false, {"AA", "BB", "EE", "DD"}},
      {"read ahead, a base removed", true, Change::Removed, false, {"AA", "CC", "DD"}},
      {"read ahead, a base inserted first", true, Change::InsertedFirst, false, {"AA", "EE", "BB", "CC", "DD"}},
      // Only its size tells.
      {"read ahead, a base inserted first, its time kept", true, Change::InsertedFirst, true,
       {"AA", "EE", "BB", "CC", "DD"}},
      {"read ahead, another list of its size renamed over it", true, Change::RenamedOver, true,
       {"AA", "EE", "CC", "DD"}},
  };
  const auto record = [](const std::string& stem) {
    return test::MakeBaseRecord(BoardGeneration::Classic, "Base " + stem, stem);
  };
  const auto writeList = [&](const std::string& path, std::vector<std::string> stems) {
    stems.insert(stems.end(), tail.begin(), tail.end());
    std::vector<uint8_t> bytes;
    for (const std::string& stem : stems) {
      const auto one = record(stem);
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return test::WriteFileBytes(path, bytes.data(), bytes.size());
  };
  const auto setTime = [](const std::string& path, const timespec& time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::TempDir dir;
    test::BoardSpec layout;
    std::vector<std::string> stems = {"AA", "BB", "CC", "DD"};
    stems.insert(stems.end(), tail.begin(), tail.end());
    for (const std::string& stem : stems) {
      test::BaseSpec base;
      base.Name = "Base " + stem;
      base.File = stem;
      base.WriteHeaderFile = false;
      layout.Bases.push_back(base);
    }
    const test::BoardPaths paths = test::WriteBoard(dir.Path, layout);
    const std::string& path = paths.BaseListFile;
    if (r.aged) {
      timespec minuteAgo{};
      clock_gettime(CLOCK_REALTIME, &minuteAgo);
      minuteAgo.tv_sec -= 60;
      ASSERT_TRUE(setTime(path, minuteAgo));
    }
    ResetFiles();
    HostConfigRecord config;
    ASSERT_EQ(ReadHostConfig(paths.ConfigFile, config).Result, IoOk);
    BaseListWalk walk;
    ASSERT_EQ(StartBaseList(walk, config).Result, IoOk);
    MessageBaseRecord base;
    bool found = false;
    std::vector<std::string> walked;
    ASSERT_EQ(NextBase(walk, config, base, found).Result, IoOk);
    ASSERT_TRUE(found);
    walked.push_back(BaseFile(base));

    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    switch (r.change) {
      case Change::InPlace: {
        const auto changed = record("EE");
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, changed.data(), changed.size(), 2 * ClassicBaseRecordSize),
                  static_cast<ssize_t>(changed.size()));
        close(fd);
        break;
      }
      case Change::Removed: ASSERT_TRUE(writeList(path, {"AA", "CC", "DD"})); break;
      case Change::InsertedFirst: ASSERT_TRUE(writeList(path, {"EE", "AA", "BB", "CC", "DD"})); break;
      case Change::RenamedOver:
        ASSERT_TRUE(writeList(path + ".NEW", {"AA", "EE", "CC", "DD"}));
        ASSERT_EQ(rename((path + ".NEW").c_str(), path.c_str()), 0);
        break;
    }
    if (r.timeKept) {
      ASSERT_TRUE(setTime(path, before.st_mtim));
    }

    for (int guard = 0; guard < 100; ++guard) {
      ASSERT_EQ(NextBase(walk, config, base, found).Result, IoOk);
      if (!found) break;
      walked.push_back(BaseFile(base));
    }
    std::vector<std::string> expected = r.walked;
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(walk.Mark != 0, watched);
    CloseFile(walk.File);
  }
  }
}

}  // namespace
}  // namespace quor
