// The base list's records and the message headers: fields at their offsets,
// little-endian numbers, string fields whose length byte lies, file stems.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostdata/MessageStore.h"
#include "support/BoardWriter.h"
#include "support/Samples.h"

namespace quor {
namespace {

MessageHeader HeaderFrom(const std::array<uint8_t, HeaderSize>& bytes) {
  MessageHeader header;
  header.Bytes = bytes;
  return header;
}

// MakeHeader writes the fields and the accessors read them back. The values include a negative
// PDate and the largest 16-bit NumReplies, so a wrong sign or width shows.
TEST(MessageHeader, FieldsAtTheirOffsets) {
  test::HeaderSpec fields;
  fields.FromName = "FIRST LAST";
  fields.ToName = "RENEGADE SYSOP";
  fields.TextPosition = 1;
  fields.TextSize = 3;
  fields.PDate = -2;
  fields.Day = 12;
  fields.StatusFlags = 0x11;
  fields.NumReplies = 65535;
  fields.Subject = "Re: |04hello^5";
  fields.ODate = "12/24/26  10:00";
  const MessageHeader header = HeaderFrom(test::MakeHeader(fields));

  EXPECT_EQ(FromName(header), "FIRST LAST");
  EXPECT_EQ(ToName(header), "RENEGADE SYSOP");
  EXPECT_EQ(TextPosition(header), 1);
  EXPECT_EQ(TextSize(header), 3);
  EXPECT_EQ(PDate(header), -2);
  EXPECT_EQ(Day(header), 12);
  EXPECT_EQ(StatusFlags(header), 0x11);
  EXPECT_EQ(NumReplies(header), 65535);
  EXPECT_EQ(Subject(header), "Re: |04hello^5");
  EXPECT_EQ(ODate(header), "12/24/26  10:00");
}

TEST(MessageHeader, NumbersAreLittleEndian) {
  // The bytes are put in by hand, not by MakeHeader, so a byte order wrong in both writer and
  // reader cannot cancel out.
  MessageHeader header{};
  const uint8_t position[] = {0x04, 0x03, 0x02, 0x01};
  std::copy(std::begin(position), std::end(position), header.Bytes.begin() + 244);
  header.Bytes[248] = 0x34;
  header.Bytes[249] = 0x12;
  // The highest byte comes last: 00 00 00 80 is 0x80000000, which as a signed 32-bit number is
  // INT32_MIN.
  const uint8_t pdate[] = {0x00, 0x00, 0x00, 0x80};
  std::copy(std::begin(pdate), std::end(pdate), header.Bytes.begin() + 252);
  header.Bytes[258] = 0x01;
  header.Bytes[259] = 0x02;

  EXPECT_EQ(TextPosition(header), 0x01020304);
  EXPECT_EQ(TextSize(header), 0x1234);
  EXPECT_EQ(PDate(header), INT32_MIN);
  EXPECT_EQ(NumReplies(header), 0x0201);
}

// SetStatusFlags replaces the byte and does not merge into it: the header starts with StatusUnv
// and must end with exactly the two new flags.
TEST(MessageHeader, SettingTheStatusChangesOnlyItsByte) {
  test::HeaderSpec fields;
  fields.FromName = "A";
  fields.StatusFlags = StatusUnv;
  const auto before = test::MakeHeader(fields);
  MessageHeader header = HeaderFrom(before);
  SetStatusFlags(header, StatusDel | StatusFwd);
  for (size_t i = 0; i < HeaderSize; ++i) {
    if (i == StatusFlagsOffset) {
      EXPECT_EQ(header.Bytes[i], StatusDel | StatusFwd);
    } else {
      EXPECT_EQ(header.Bytes[i], before[i]) << "byte " << i;
    }
  }
}

// A length byte of 255 in front of each string field: each is cut to its
// capacity or to the record's end, whichever comes first.
TEST(MessageHeader, LyingLengthBytesStayInsideTheRecord) {
  struct Case {
    const char* name;
    size_t offset;
    // Each accessor has the same signature, so one loop can run them all through a plain function
    // pointer.
    std::string (*read)(const MessageHeader&);
    size_t expected;
  };
  // The characters start one byte after the length byte. FromName's start at 78, which leaves 326
  // - 78 = 248, fewer than the 255 claimed. Subject would have 65 bytes left, so its capacity of
  // 40 is what cuts it.
  const Case cases[] = {
      {"FromName runs to the record's end", 77, FromName, 326 - 78},
      {"ToName runs to the record's end", 199, ToName, 326 - 200},
      {"Subject is a string[40]", 260, Subject, 40},
      {"ODate runs to the record's end", 301, ODate, 326 - 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageHeader header;
    // Every byte but the length is the same, so the result must be an unbroken run of x, and its
    // size alone tells where it was cut.
    header.Bytes.fill('x');
    header.Bytes[c.offset] = 255;
    const std::string value = c.read(header);
    EXPECT_EQ(value.size(), c.expected);
    EXPECT_EQ(value, std::string(c.expected, 'x'));
  }
}

// The accessors are not told the generation, so name and stem must be readable in the same way
// from both record sizes. Colour codes in the name come back as stored.
TEST(MessageBaseRecord, NameAndStemInBothLayouts) {
  for (BoardGeneration generation : {BoardGeneration::Classic, BoardGeneration::Modern}) {
    SCOPED_TRACE(generation == BoardGeneration::Classic ? "272-byte records" : "413-byte records");
    MessageBaseRecord base{test::MakeBaseRecord(generation, "|11General ^3Chat", "GENERAL")};
    EXPECT_EQ(base.Bytes.size(), BaseRecordSize(generation));
    EXPECT_EQ(BaseName(base), "|11General ^3Chat");
    EXPECT_EQ(BaseFile(base), "GENERAL");
  }
  EXPECT_EQ(BaseRecordSize(BoardGeneration::Classic), 272u);
  EXPECT_EQ(BaseRecordSize(BoardGeneration::Modern), 413u);
}

TEST(MessageBaseRecord, LyingLengthBytesStayInsideTheRecord) {
  struct Case {
    const char* name;
    size_t recordSize;
    size_t offset;
    std::string (*read)(const MessageBaseRecord&);
    size_t expected;
  };
  // With the length byte at 41, characters start at 42. A 272-byte record leaves 230 of them,
  // while a 413-byte one leaves 371, so there the claimed 255 is taken in full. A record of 42
  // bytes ends with the length byte and gives an empty string.
  const Case cases[] = {
      {"BaseName is a string[40]", 272, 0, BaseName, 40},
      {"BaseFile runs to a 272-byte record's end", 272, 41, BaseFile, 272 - 42},
      {"BaseFile of 255 in a 413-byte record", 413, 41, BaseFile, 255},
      {"BaseName in a record cut short", 20, 0, BaseName, 19},
      {"BaseFile past a record cut short", 30, 41, BaseFile, 0},
      {"BaseFile on the record's last byte", 42, 41, BaseFile, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBaseRecord base{std::vector<uint8_t>(c.recordSize, 'y')};
    // In the 30-byte record offset 41 does not exist, so there is no length byte to set.
    if (c.offset < c.recordSize) base.Bytes[c.offset] = 255;
    const std::string value = c.read(base);
    EXPECT_EQ(value, std::string(c.expected, 'y'));
  }
  // A record with no bytes at all lacks even the length byte at 0 and must still read as an empty
  // name.
  EXPECT_EQ(BaseName(MessageBaseRecord{}), "");
}

TEST(MessageBaseRecord, OnlyAPlainStemIsAFileStem) {
  struct Case {
    std::string stem;
    bool plain;
  };
  // Separators, colons, control bytes, DEL and the empty stem are refused, while a byte above 0x7F
  // passes. Of the names made of dots only "." and ".." are refused, so "..." is plain. The stem
  // with a NUL is given its length, since the literal would otherwise end at the NUL.
  const Case cases[] = {
      {"GENERAL", true},  {"testm1", true},    {"A-B_1", true},   {"N\x82WS", true},
      {"", false},        {".", false},        {"..", false},     {"../ETC", false},
      {"SUB/BASE", false}, {"SUB\\BASE", false}, {"C:BASE", false}, {"BA\tSE", false},
      {std::string("BA\0SE", 5), false},        {"BASE\x7f", false}, {"...", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stem \"" + c.stem + "\"");
    EXPECT_EQ(IsPlainStem(c.stem), c.plain);
  }
}

// Files a real board wrote (reference data, read where they lie).
std::vector<uint8_t> SampleBytes(const std::string& relative) {
  // A file that cannot be opened gives an empty vector, which the size checks in the caller then
  // report.
  std::ifstream in(test::SamplesDir() + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MessageStore, ReadsWhatARealBoardWrote) {
  const char* listFile = "leewoodridge-RenegadeBBS/RENEGADE/DATA/MBASES.DAT";
  const char* hdrFile = "leewoodridge-RenegadeBBS/RENEGADE/MSGS/EMAIL.HDR";
  const std::string missing = test::MissingSamples({listFile, hdrFile});
  if (!missing.empty()) GTEST_SKIP() << missing;
  const std::vector<uint8_t> list = SampleBytes(listFile);
  const std::vector<uint8_t> hdr = SampleBytes(hdrFile);
  // Present, they are the board's two base records and one header.
  ASSERT_EQ(list.size(), 2 * ModernBaseRecordSize);
  // The size must be exact before going on: the copy into the header below writes as many bytes as
  // the file has into an array of fixed size.
  ASSERT_EQ(hdr.size(), HeaderSize);
  const size_t size = BaseRecordSize(BoardGeneration::Modern);
  // The inner braces build the byte vector from the range, the outer ones the record around it.
  MessageBaseRecord first{{list.begin(), list.begin() + size}};
  MessageBaseRecord second{{list.begin() + size, list.end()}};
  EXPECT_EQ(BaseName(first), "Test Message Area #1");
  EXPECT_EQ(BaseFile(first), "TESTM1");
  EXPECT_EQ(BaseName(second), "Test Message Area #2");
  EXPECT_EQ(BaseFile(second), "TESTM2");

  MessageHeader header;
  std::copy(hdr.begin(), hdr.end(), header.Bytes.begin());
  EXPECT_EQ(FromName(header), "FIRST LAST");
  EXPECT_EQ(ToName(header), "RENEGADE SYSOP");
  EXPECT_EQ(TextPosition(header), 1);
  EXPECT_EQ(TextSize(header), 3);
  EXPECT_EQ(StatusFlags(header), 0x11);
}

// The message that the identity and search tests below start from. Its TextSize of 3 matches the
// text "abc" used there, and its PDate of 1234 keeps it apart from the filler headers in the
// search test.
test::HeaderSpec Message() {
  test::HeaderSpec fields;
  fields.FromName = "Mara Quill";
  fields.ToName = "All";
  fields.TextPosition = 100;
  fields.TextSize = 3;
  fields.PDate = 1234;
  fields.StatusFlags = 4;
  fields.Subject = "Hello";
  return fields;
}

// The message is its text's size, date, sender, recipient, subject and the
// text's bytes; what the board changes (the text's place in a pack,
// replies, status bits, the receive date) is not.
TEST(MessageHeader, IdentityIsTheFieldsAndTheTextsBytes) {
  struct Row {
    const char* name;
    // Works on a fresh copy of Message(), so the rows do not build on one another.
    void (*change)(test::HeaderSpec&);
    const char* text;  // the bytes at the header's text position
    bool same;
  };
  const Row rows[] = {
      {"unchanged", [](test::HeaderSpec&) {}, "abc", true},
      {"a reply counted", [](test::HeaderSpec& h) { h.NumReplies = 3; }, "abc", true},
      {"status bits", [](test::HeaderSpec& h) { h.StatusFlags = 1; }, "abc", true},
      {"text position, the same bytes there", [](test::HeaderSpec& h) { h.TextPosition = 200; }, "abc", true},
      {"text size", [](test::HeaderSpec& h) { h.TextSize = 4; }, "abc", false},
      {"date", [](test::HeaderSpec& h) { h.PDate = 1235; }, "abc", false},
      {"sender", [](test::HeaderSpec& h) { h.FromName = "Mara Quil"; }, "abc", false},
      {"recipient", [](test::HeaderSpec& h) { h.ToName = "Sysop"; }, "abc", false},
      {"subject", [](test::HeaderSpec& h) { h.Subject = "Hello!"; }, "abc", false},
      {"another text, the same fields", [](test::HeaderSpec&) {}, "abd", false},
      {"the text file ends before the run", [](test::HeaderSpec&) {}, "ab", false},
  };
  test::TempDir dir;
  const std::string textPath = dir.Path + "/ONE.DAT";
  // Text positions count from 1: for position 100 the file gets 99 filler bytes, and the text
  // starts at offset 99.
  const auto writeText = [&](int32_t position, const std::string& bytes) {
    std::string file(static_cast<size_t>(position - 1), 'x');
    file += bytes;
    ASSERT_TRUE(test::WriteFileBytes(textPath, file));
  };
  ResetFiles();
  writeText(100, "abc");
  // Taken once from the unchanged message, before the loop writes the same text file anew for each
  // row. What it holds of the text must therefore not depend on the file staying as it was.
  const MessageIdentity offered = IdentityOf(HeaderFrom(test::MakeHeader(Message())), textPath);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::HeaderSpec fields = Message();
    r.change(fields);
    // The text goes where the row's header points, so the row that moves it to 200 finds the same
    // three bytes there.
    writeText(fields.TextPosition.value_or(1), r.text);
    EXPECT_EQ(IdentityOf(HeaderFrom(test::MakeHeader(fields)), textPath) == offered, r.same);
    // SameFields does not look at the text. In the rows with "abd" and "ab" only the text differs,
    // so the fields still match although the identity does not. In the others both comparisons
    // must agree.
    EXPECT_EQ(SameFields(HeaderFrom(test::MakeHeader(fields)), offered),
              r.same || std::string(r.text) != "abc");
  }
}

// The copy nearest to the place asked for, below it first (a pack moves
// messages only towards the start), then above; the file read in blocks,
// and a partial record at the end never taken for a header.
TEST(MessageHeader, FindNearestMessageInAHeaderFile) {
  struct Row {
    const char* name;
    size_t headers;
    std::vector<long> copies;  // records that hold the wanted message
    int64_t from;
    long found;                // -1: nowhere
    bool partialCopyAtEnd = false;  // its first 300 bytes after the last header
    // The file may also be opened with records of one byte; the search must still step by whole
    // headers and answer with a header's number, not a byte position.
    uint32_t recordSize = 326;
  };
  // Below wins at any distance: asked from 301 with copies at 3 and 302, the answer is 3. Among
  // several below, the nearest is taken, so copies at 100 and 300 give 300. A start past the end,
  // 50 in a file of 3, still finds the copy at 2.
  const Row rows[] = {
      {"at the place asked", 3, {1}, 1, 1},
      {"the first record", 3, {0}, 2, 0},
      {"moved towards the start", 600, {513}, 520, 513},
      {"the nearest below, not the first", 600, {100, 300, 302}, 301, 300},
      {"below before above", 600, {3, 302}, 301, 3},
      {"only above", 600, {513}, 10, 513},
      {"the nearest above", 600, {513, 400}, 10, 400},
      {"opened for bytes", 600, {513}, 10, 513, false, 1},
      {"asked past the end", 3, {2}, 50, 2},
      {"nowhere", 300, {}, 150, -1},
      {"only a partial record", 300, {}, 299, -1, true},
      {"empty file", 0, {}, 0, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::TempDir dir;
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < r.headers; ++k) {
      test::HeaderSpec fields = Message();
      if (std::find(r.copies.begin(), r.copies.end(), static_cast<long>(k)) == r.copies.end()) {
        // Each header that is not a copy gets a date of its own from 100000 up, so it can never
        // match the wanted 1234.
        fields.PDate = 100000 + static_cast<int32_t>(k);
      }
      auto record = test::MakeHeader(fields);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    if (r.partialCopyAtEnd) {
      auto record = test::MakeHeader(Message());
      // All that SameFields compares lies within these 300 bytes, the subject at 260 included, so
      // a search that accepted the incomplete record would find a match in it.
      bytes.insert(bytes.end(), record.begin(), record.begin() + 300);
    }
    const std::string path = dir.Path + "/ONE.HDR";
    ASSERT_TRUE(test::WriteFileBytes(path, bytes.data(), bytes.size()));
    ResetFiles();
    DosFile file;
    ASSERT_EQ(OpenFile(file, path, r.recordSize, OpenFor::Reading).Result, IoOk);
    // Starts with a value other than IoOk, so the check below holds only if the search sets the
    // status itself. Finding nothing is not an error: it gives -1 with IoOk.
    IoStatus status{99, 0, 0};
    // Built from the header's fields alone, so the search needs no text file.
    const MessageIdentity wanted = IdentityFields(HeaderFrom(test::MakeHeader(Message())));
    const auto same = [&](int64_t, const MessageHeader& record) { return SameFields(record, wanted); };
    EXPECT_EQ(FindNearestRecord(file, r.from, same, status), r.found);
    EXPECT_EQ(status.Result, IoOk);
    CloseFile(file);
  }
}

// Every stem is taken once, in whatever case, however many the table has
// grown to hold; a stem that differs in one byte is another.
TEST(BaseList, EachStemIsTakenOnce) {
  // TakeStem gives true for a stem not yet in the table and false for one already taken.
  StemTable table;
  int wrong = 0;
  for (bool again : {false, true}) {
    for (int i = 0; i < 5000; ++i) {
      // The first pass expects true and the second, in lower case, false, so a result equal to
      // again is the wrong one. Counting them gives one failure to read instead of thousands.
      if (TakeStem(table, (again ? "stem" : "STEM") + std::to_string(i)) == again) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  // A trailing space makes another stem; it is not trimmed.
  EXPECT_TRUE(TakeStem(table, "STEM0 "));
  // The empty stem is held like the rest: taken the first time, refused the second.
  EXPECT_TRUE(TakeStem(table, ""));
  EXPECT_FALSE(TakeStem(table, ""));
}

}  // namespace
}  // namespace quor
