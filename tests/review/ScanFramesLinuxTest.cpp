// The frames the scan hands the terminal, by the time its work takes: a
// test's clock that each read of a board file moves on, so that the same
// run gives the same frames on any machine.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "Quor.h"
#include "platform/SharedFilesLinux.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "terminal/Console.h"

namespace quor::test {
namespace {

uint64_t ClockMs = 0;
uint64_t MsPerRead = 0;

uint64_t TestClock() {
  return ClockMs;
}

ssize_t SlowPread(int fd, void* buffer, size_t count, off_t offset) {
  ClockMs += MsPerRead;
  return pread(fd, buffer, count, offset);
}

const FileSystemCalls SlowCalls{.Open = LinuxFileCalls().Open,
                                .Pread = SlowPread,
                                .Pwrite = LinuxFileCalls().Pwrite,
                                .Fdatasync = LinuxFileCalls().Fdatasync,
                                .Close = LinuxFileCalls().Close,
                                .Lock = LinuxFileCalls().Lock,
                                .Create = LinuxFileCalls().Create,
                                .Write = LinuxFileCalls().Write};

// Offers One and Two side by side and Far 10,000 records (25 blocks) on:
// the search for Far takes some 25 reads. Each offer is shown once, when
// its menu waits; in between only work that has lasted a frame interval
// (50 ms) since the last frame seen shows its own, and start-up none.
TEST(ScanFramesLinuxTest, WorkShowsFramesOnlyOnceItHasLastedAFrameInterval) {
  struct Case {
    const char* name;
    uint64_t msPerRead;
    bool framesBetween;  // the search for Far shows the progress line
  };
  const Case cases[] = {
      {"reads of 1 ms: the far search lasts some 25 ms", 1, false},
      {"reads of 10 ms: the far search lasts some 250 ms", 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneBaseBoard board({Header("Subject-One", 4), Header("Subject-Two", 4)});
    const auto far = MakeHeader(Header("Subject-Far", 4));
    const int fd = open(board.Paths.HeaderFiles[0].c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, far.data(), far.size(), 10001 * 326), static_cast<ssize_t>(far.size()));
    close(fd);

    ClockMs = 1000;
    MsPerRead = c.msPerRead;
    RunOptions options = HeadlessRun("CCC");
    options.Calls = &SlowCalls;
    options.Clock = TestClock;
    EXPECT_EQ(RunQuor({board.Paths.BoardDir}, options), 0);
    // One frame for each of the three menus; the closing screen is the
    // console's close, not counted here.
    if (c.framesBetween) {
      EXPECT_GT(Console.Presents, 3u);
    } else {
      EXPECT_EQ(Console.Presents, 3u);
    }
  }
  MsPerRead = 0;
}

}  // namespace
}  // namespace quor::test
