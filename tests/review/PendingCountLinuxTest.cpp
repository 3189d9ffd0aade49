// quor --pending with Linux's file calls replaced: a failing disk under one
// base's header file.
#include <errno.h>
#include <sys/stat.h>
#include <limits.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/SharedFilesLinux.h"
#include "review/PendingCount.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixtures.h"
#include "support/ReviewFixturesLinux.h"

namespace quor::test {
namespace {

// The path of an open descriptor, as the kernel has it.
std::string PathOf(int fd) {
  char link[PATH_MAX] = {};
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(proc.c_str(), link, sizeof link - 1);
  return length > 0 ? std::string(link, static_cast<size_t>(length)) : std::string();
}

// Positioned reads of QUIET.HDR fail as a failing disk's do.
ssize_t FailingQuietReads(int fd, void* buffer, size_t count, off_t offset) {
  if (std::string_view(PathOf(fd)).ends_with("QUIET.HDR")) {
    errno = EIO;
    return -1;
  }
  return pread(fd, buffer, count, offset);
}

TEST(PendingCountLinuxTest, AHeaderFileWhoseReadFailsIsNamedWithTheSystemsWords) {
  FileSystemCalls calls = LinuxFileCalls();
  calls.Pread = FailingQuietReads;
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("General", "GENERAL", {Header("a", 4)}), Base("Quiet", "QUIET", {Header("d", 0)})};
  const BoardPaths board = WriteBoard(dir.Path, layout);
  const Snapshot before = Take(board);

  const PendingReport report = ReportPending({board.BoardDir}, {.Calls = &calls});
  EXPECT_EQ(report.ExitCode, 5);
  EXPECT_EQ(report.Out, "");
  EXPECT_EQ(report.Err, "quor: unable to read " + board.HeaderFiles[1] + ": Input/output error (error 5)\n");
  ExpectFiles(before);
}

// A base whose decisions can't be saved gets the review's line on standard
// error, for each base with a message waiting; the counts stay as they are.
TEST(PendingCountLinuxTest, UnwritableBasesAreNamedBesideTheCounts) {
  FileSystemCalls calls = LinuxFileCalls();
  RefusedUpdateErrno = EROFS;
  calls.Open = OpenRefusingUpdate;
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("General", "GENERAL", {Header("a", 4)}), Base("Quiet", "QUIET", {Header("d", 0)}),
                  Base("Files", "FILES", {Header("e", 4), Header("f", 4)})};
  const BoardPaths board = WriteBoard(dir.Path, layout);
  const Snapshot before = Take(board);

  const PendingReport report = ReportPending({board.BoardDir}, {.Calls = &calls});
  EXPECT_EQ(report.ExitCode, 0);
  EXPECT_EQ(report.Out, "1\tGeneral\n2\tFiles\ntotal 3\n");
  EXPECT_EQ(report.Err, "quor: Decisions can't be saved: read-only file system: " + board.HeaderFiles[0] +
                            "\nquor: Decisions can't be saved: read-only file system: " + board.HeaderFiles[2] + "\n");
  ExpectFiles(before);
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// A message directory this user can't enter is no board where nothing
// waits: --pending exits with the I/O result and names the file, run as a
// user without rights; a pack that has renamed a header file away, its
// copies beside it, is waited for and its base counted.
TEST(PendingCountLinuxTest, NothingIsTakenForNothingWaiting) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("General", "GENERAL", {Header("a", 4)})};
  const BoardPaths board = WriteBoard(dir.Path, layout);
  OpenToEveryone(dir.Path);
  ASSERT_EQ(chmod(board.MsgDir.c_str(), 0700), 0);
  std::string said;
  const int code = AsUserWithoutRights(
      [&](std::string& out) {
        const PendingReport report = ReportPending({board.BoardDir});
        out = report.Out + "|" + report.Err;
        return report.ExitCode;
      },
      said);
  ASSERT_NE(code, -1) << "no user without rights could be had";
  EXPECT_EQ(code, 5);
  EXPECT_EQ(said, "|quor: unable to read " + board.MsgDir + "GENERAL.HDR: access denied (error 5)\n");
  ASSERT_EQ(chmod(board.MsgDir.c_str(), 0755), 0);

  // Between the pack's renames: no header file, its copy beside it.
  const std::string copy = board.MsgDir + "GENERAL.HD2";
  ASSERT_EQ(rename(board.HeaderFiles[0].c_str(), copy.c_str()), 0);
  Peer pack;
  ASSERT_TRUE(pack.Start({"renameafter", copy, board.HeaderFiles[0], "300"}));
  const PendingReport report = ReportPending({board.BoardDir});
  EXPECT_EQ(report.ExitCode, 0);
  EXPECT_EQ(report.Out, "1\tGeneral\ntotal 1\n");
}

}  // namespace
}  // namespace quor::test
