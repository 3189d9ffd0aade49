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

// The offers of a walk from where it stands to the end; each offered
// record as the block holds it is the one on disk.
std::vector<int64_t> Offers(HeaderBlocks& blocks, DosFile& file, bool offers) {
  std::vector<int64_t> found;
  for (int turn = 0; turn < 100000; ++turn) {
    const HeaderStep step = NextHeaders(blocks, file, offers);
    if (step.End) break;
    EXPECT_EQ(step.Status.Result, IoOk);
    if (!step.Offer) continue;
    found.push_back(step.Index);
    MessageHeader held{}, onDisk{};
    std::copy_n(blocks.Buffer.data() + (step.Index - blocks.First) * static_cast<int64_t>(HeaderSize), HeaderSize,
                held.Bytes.data());
    EXPECT_EQ(ReadHeaderAt(file, step.Index, onDisk).Result, IoOk);
    EXPECT_EQ(held.Bytes, onDisk.Bytes) << "record " << step.Index;
  }
  return found;
}

// The record that lies across the edge of a block (a multiple of its bytes
// in the file) whose status byte lies before the edge, or after it.
long AcrossAnEdge(bool statusBefore) {
  for (long edge = 1;; ++edge) {
    const long at = edge * static_cast<long>(HeaderBlockBytes);
    const long record = at / static_cast<long>(HeaderSize);
    const bool before = record * static_cast<long>(HeaderSize) + static_cast<long>(StatusFlagsOffset) < at;
    if (at % static_cast<long>(HeaderSize) != 0 && before == statusBefore) return record;
  }
}

TEST(HeaderBlocks, OffersEveryWaitingRecordOnceAcrossBlockEdges) {
  const long Block = static_cast<long>(HeaderBlockRecords);
  const long Before = AcrossAnEdge(true), After = AcrossAnEdge(false);
  struct Case {
    const char* Name;
    long Count;
    std::vector<long> Waiting;
    size_t Trailing;
    long From = 0;  // the walk starts at this record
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
      // The part before the edge is carried over to the next read.
      {"across an edge, its status byte before it", Before + 2, {Before - 1, Before, Before + 1}, 0},
      {"across an edge, its status byte after it", After + 2, {After - 1, After, After + 1}, 0},
      {"the last record across an edge, the file ending in it", Before, {Before - 1}, 200},
      // The first read, up to the edge, brings no whole record.
      {"a walk started across an edge", Before + 2, {Before - 2, Before, Before + 1}, 0, Before},
      {"a walk started just before an edge", After + 2, {After - 1, After, After + 1}, 0, After - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    DosFile file = OpenHeaders(WriteHeaderFile(dir, c.Count, c.Waiting, c.Trailing));
    std::vector<int64_t> expected;
    for (long w : c.Waiting) {
      if (w >= c.From) expected.push_back(w);
    }
    HeaderBlocks blocks{};
    StartHeaderBlocks(blocks, c.From);
    EXPECT_EQ(Offers(blocks, file, true), expected);
    // With offers stopped (after Esc) the same file is walked to its end.
    StartHeaderBlocks(blocks, c.From);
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
