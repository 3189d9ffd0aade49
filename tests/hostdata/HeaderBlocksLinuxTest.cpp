// The header file's read-ahead: offers found across block edges, trailing
// bytes never walked, records that another process appends or changes.
#include "hostdata/HeaderBlocks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/SharedFilesLinux.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixturesLinux.h"

namespace quor {
namespace {

using test::TempDir;

// A header file of `count` records, those in `waiting` with UNV, and
// `trailing` bytes after the last whole record.
std::string WriteHeaderFile(const TempDir& dir, long count, const std::vector<long>& waiting, size_t trailing = 0) {
  std::vector<uint8_t> bytes;
  for (long i = 0; i < count; ++i) {
    test::HeaderSpec header;
    header.Subject = "Record " + std::to_string(i);
    // Every bit but UNV somewhere, so that only UNV makes an offer.
    header.StatusFlags = static_cast<uint8_t>(std::find(waiting.begin(), waiting.end(), i) != waiting.end()
                                                  ? StatusUnv | (i % 2 == 0 ? StatusSent : 0)
                                                  : ~StatusUnv & 0xFF);
    const auto record = test::MakeHeader(header);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  bytes.insert(bytes.end(), trailing, 0x55);
  const std::string path = dir.Path + "/ONE.HDR";
  test::WriteFileBytes(path, bytes.data(), bytes.size());
  return path;
}

DosFile OpenHeaders(const std::string& path) {
  ResetFiles();
  DosFile file;
  EXPECT_EQ(OpenFile(file, path, HeaderSize, OpenFor::Reading).Result, IoOk);
  return file;
}

// The offers of a walk from the first record to the end.
std::vector<int64_t> Offers(HeaderBlocks& blocks, DosFile& file, bool offers) {
  std::vector<int64_t> found;
  for (int turn = 0; turn < 100000; ++turn) {
    const HeaderStep step = NextHeaders(blocks, file, offers);
    if (step.End) break;
    EXPECT_EQ(step.Status.Result, IoOk);
    if (step.Offer) found.push_back(step.Index);
  }
  return found;
}

TEST(HeaderBlocks, OffersEveryWaitingRecordOnceAcrossBlockEdges) {
  const long Block = static_cast<long>(HeaderBlockRecords);
  struct Case {
    const char* Name;
    long Count;
    std::vector<long> Waiting;
    size_t Trailing;
  };
  const Case cases[] = {
      {"empty file", 0, {}, 0},
      {"trailing bytes only", 0, {}, 100},
      {"one record", 1, {0}, 0},
      {"both ends of the first block", Block, {0, Block - 1}, 0},
      {"the first record of the second block", Block + 1, {Block}, 0},
      {"neighbours across the edge", 2 * Block + 5, {Block - 1, Block, Block + 1, 2 * Block + 4}, 0},
      {"none waiting", 2 * Block, {}, 0},
      {"neighbours, and the walk's groups of sixteen, inside a block", 40, {6, 7, 8, 15, 16, 31, 39}, 0},
      {"a partial record after the last", 3, {2}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    DosFile file = OpenHeaders(WriteHeaderFile(dir, c.Count, c.Waiting, c.Trailing));
    HeaderBlocks blocks{};
    StartHeaderBlocks(blocks, 0);
    EXPECT_EQ(Offers(blocks, file, true), std::vector<int64_t>(c.Waiting.begin(), c.Waiting.end()));
    // With offers stopped (after Esc) the same file is walked to its end.
    StartHeaderBlocks(blocks, 0);
    EXPECT_EQ(Offers(blocks, file, false), std::vector<int64_t>{});
    EXPECT_TRUE(NextHeaders(blocks, file, true).End);
    CloseFile(file);
  }
}

// A network file system may bring fewer bytes than asked before the file
// ends: the block is read on until the system says the end, so no record
// after a short read is passed by.
ssize_t PreadAFewBytes(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, std::min<size_t>(count, 3 * HeaderSize + 7), offset);
}

TEST(HeaderBlocks, ReadsThatBringFewerBytesThanAskedStillWalkTheWholeFile) {
  const long Block = static_cast<long>(HeaderBlockRecords);
  TempDir dir;
  const std::string path = WriteHeaderFile(dir, Block + 20, {2, 5, Block - 1, Block + 19});
  DosFile file = OpenHeaders(path);
  FileSystemCalls calls = LinuxFileCalls();
  calls.Pread = PreadAFewBytes;
  Files.Calls = &calls;
  HeaderBlocks blocks{};
  StartHeaderBlocks(blocks, 0);
  EXPECT_EQ(Offers(blocks, file, true), (std::vector<int64_t>{2, 5, Block - 1, Block + 19}));
  Files.Calls = nullptr;
  CloseFile(file);
}

// What another node appends once the block is used up is walked in the same
// pass; what it changes inside a block already read is seen once the walk
// starts again from the file.
TEST(HeaderBlocks, AppendsAreFoundAndARestartReadsTheFileAgain) {
  TempDir dir;
  const std::string path = WriteHeaderFile(dir, 3, {1});
  DosFile file = OpenHeaders(path);
  HeaderBlocks blocks{};
  StartHeaderBlocks(blocks, 0);
  HeaderStep step = NextHeaders(blocks, file, true);
  ASSERT_TRUE(step.Offer);
  EXPECT_EQ(step.Index, 1);

  ASSERT_EQ(test::RunTool("BoardPeer", {"flags", path, "2", "4"}), 0);
  ASSERT_EQ(test::RunTool("BoardPeer", {"append", path, "4", "Appended"}), 0);
  // The rest of the block as it was read: record 2 had no UNV then.
  step = NextHeaders(blocks, file, true);
  EXPECT_FALSE(step.Offer);
  EXPECT_FALSE(step.End);
  step = NextHeaders(blocks, file, true);
  ASSERT_TRUE(step.Offer);
  EXPECT_EQ(step.Index, 3);
  EXPECT_TRUE(NextHeaders(blocks, file, true).End);

  StartHeaderBlocks(blocks, 2);
  EXPECT_EQ(Offers(blocks, file, true), (std::vector<int64_t>{2, 3}));
  CloseFile(file);
}

TEST(HeaderBlocks, ARecordIsReadAgainAsItIsOnDisk) {
  TempDir dir;
  const std::string path = WriteHeaderFile(dir, 2, {0, 1}, 100);
  DosFile file = OpenHeaders(path);
  ASSERT_EQ(test::RunTool("BoardPeer", {"flags", path, "1", "0"}), 0);
  MessageHeader header{};
  struct Case {
    int64_t Index;
    uint16_t Result;
    uint8_t Status;  // when read
  };
  const Case cases[] = {{0, IoOk, StatusUnv | StatusSent}, {1, IoOk, 0}, {2, IoShortRead, 0}, {3, IoShortRead, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    header.Bytes.fill(0xEE);
    EXPECT_EQ(ReadHeaderAt(file, c.Index, header).Result, c.Result);
    if (c.Result == IoOk) {
      EXPECT_EQ(StatusFlags(header), c.Status);
      EXPECT_EQ(Subject(header), "Record " + std::to_string(c.Index));
    }
  }
  CloseFile(file);
}

}  // namespace
}  // namespace quor
