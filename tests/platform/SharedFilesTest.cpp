// Shared file access on any system: the open modes, opens that never
// create or truncate, DOS results, partial records.
#include "platform/SharedFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/SharedFilesFixture.h"

namespace quor {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST_F(FilesFixture, OpensNeverCreateTruncateOrExtend) {
  DosFile file;
  EXPECT_EQ(OpenFile(file, dir.Path + "/MISSING.HDR", 326, OpenFor::Update).Result, IoFileNotFound);
  EXPECT_FALSE(IsOpen(file));
  // Asked of the file system directly, so a file that the failed open had left behind would show
  // here even though the handle is closed.
  struct stat info {};
  EXPECT_NE(stat((dir.Path + "/MISSING.HDR").c_str(), &info), 0);

  // For update, over record 1: the length and the other records stay.
  ASSERT_EQ(OpenFile(file, path, 326, OpenFor::Update).Result, IoOk);
  std::vector<uint8_t> record(326, 'W');
  // The offset counts bytes although the file was opened with 326-byte records: 326 is the first
  // byte of record 1.
  EXPECT_EQ(WriteBytesAt(file, 326, record.data(), record.size()).Result, IoOk);
  uint8_t byte = 0;
  size_t got = 0;
  EXPECT_EQ(ReadBytesAt(file, 326, &byte, 1, got).Result, IoOk);
  EXPECT_EQ(byte, 'W');
  CloseFile(file);
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 3u * 326u);
  // Byte 325 ends record 0, 326 starts record 1 and 652 starts record 2, so a write that began a
  // byte early or ran a byte long would show.
  EXPECT_EQ(bytes[325], 'h');
  EXPECT_EQ(bytes[326], 'W');
  EXPECT_EQ(bytes[652], 'h');

  // For reading: writing is refused, the file is unchanged.
  ASSERT_EQ(OpenFile(file, path, 326, OpenFor::Reading).Result, IoOk);
  // The byte offered is 'W' where the file holds 'h', so a write that got through would fail the
  // comparison below.
  EXPECT_NE(WriteBytesAt(file, 0, record.data(), 1).Result, IoOk);
  CloseFile(file);
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(FilesFixture, ResultsAreDosCodes) {
  mkdir((dir.Path + "/MSGS").c_str(), 0755);
  struct Row {
    const char* name;
    std::string path;
    uint16_t result;
    // 0 when the failure names no drive.
    char drive;  // told with the failure
  };
  const Row rows[] = {
      {"missing file", dir.Path + "/NONE.HDR", IoFileNotFound, 0},
      {"missing directory", dir.Path + "/NODIR/GENERAL.HDR", IoPathNotFound, 0},
      {"a file on the way", path + "/X", IoPathNotFound, 0},
      {"a directory", dir.Path + "/MSGS", IoAccessDenied, 0},
      {"a drive not mapped", "Q:\\RG\\GENERAL.HDR", IoPathNotFound, 'Q'},
      {"found without case", dir.Path + "/general.hdr", IoOk, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DosFile file;
    const IoStatus status = OpenFile(file, r.path, 326, OpenFor::Reading);
    EXPECT_EQ(status.Result, r.result);
    EXPECT_EQ(status.Drive, r.drive);
    // A failed open must leave the handle closed, and a successful one open.
    EXPECT_EQ(IsOpen(file), r.result == IoOk);
    if (IsOpen(file)) CloseFile(file);
  }
}

TEST_F(FilesFixture, APartialRecordIsNoRecord) {
  // 426 bytes: one whole record and 100 bytes of a second.
  WriteFileBytes(path, std::string(326 + 100, 'h'));
  DosFile file;
  ASSERT_EQ(OpenFile(file, path, 326, OpenFor::Reading).Result, IoOk);
  std::vector<uint8_t> records(2 * 326);
  // Starts at a value no read here can return, so the call itself must set the count.
  size_t got = 9;
  EXPECT_EQ(ReadRecordsAt(file, 0, records.data(), 2, got).Result, IoOk);
  EXPECT_EQ(got, 1u);
  // Record 1 has only its 100 bytes, which gives success with a count of 0, so callers must check
  // the count as well as the result.
  EXPECT_EQ(ReadRecordsAt(file, 1, records.data(), 1, got).Result, IoOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(FileSizeRecords(file), 1);
  EXPECT_EQ(ReadRecordsAt(file, -1, records.data(), 1, got).Result, IoNegativeSeek);
  CloseFile(file);
}

}  // namespace
}  // namespace quor
