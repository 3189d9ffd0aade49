// RENEGADE.DAT and SCHEME.DAT: both generations' layouts, short files,
// strings that claim more than their field or record, and the real files of
// a 1.20 board.
#include "hostdata/HostConfig.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"
#include "support/Samples.h"

namespace quor {
namespace {

using test::BoardSpec;
using test::BytePatch;
using test::TempDir;
using test::WriteBoard;
using test::WriteFileBytes;

// Each row has a board written in one layout, possibly cut, lengthened or patched, and then checks
// which layout the reader settles on. The record kept has its layout's fixed size whatever the
// file's length: a Classic file of 9473 bytes still gives 9471.
TEST(ReadHostConfig, BothGenerationsAndTheirLengths) {
  struct Row {
    const char* name;
    BoardGeneration written;
    // Without a value the file keeps the length the writer gives it.
    std::optional<size_t> fileBytes;
    std::vector<BytePatch> patches;
    uint16_t result;
    BoardGeneration found;
    // Zero goes with IoShortRead: a failed read must leave Bytes empty, not holding the part that
    // was there.
    size_t recordBytes;
  };
  // Length alone does not decide for Modern. The last row has the full length, but its patch sets
  // the length byte at 275 to 0, so no directory ends in a separator there and the record is taken
  // as Classic, 9471 bytes.
  const Row rows[] = {
      {"before 1.20", BoardGeneration::Classic, std::nullopt, {}, 0, BoardGeneration::Classic, 9471},
      {"the 2000 releases", BoardGeneration::Classic, 9473, {}, 0, BoardGeneration::Classic, 9471},
      {"one byte short", BoardGeneration::Classic, 9470, {}, IoShortRead, BoardGeneration::Classic, 0},
      {"empty", BoardGeneration::Classic, 0, {}, IoShortRead, BoardGeneration::Classic, 0},
      {"1.20", BoardGeneration::Modern, std::nullopt, {}, 0, BoardGeneration::Modern, 11392},
      {"1.20, 11394 bytes", BoardGeneration::Modern, 11394, {}, 0, BoardGeneration::Modern, 11392},
      {"1.20, 11473 bytes", BoardGeneration::Modern, 11473, {}, 0, BoardGeneration::Modern, 11392},
      // Too short for a 1.20 record: read in the older layout.
      {"1.20 cut to 11391", BoardGeneration::Modern, 11391, {}, 0, BoardGeneration::Classic, 9471},
      {"1.20 cut to 9000", BoardGeneration::Modern, 9000, {}, IoShortRead, BoardGeneration::Classic, 0},
      // Long enough, but no directory ending in a separator at 275.
      {"older and long", BoardGeneration::Classic, 11392, {}, 0, BoardGeneration::Classic, 9471},
      {"empty string at 275", BoardGeneration::Modern, std::nullopt, {{275, {0}}}, 0, BoardGeneration::Classic, 9471},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    BoardSpec layout;
    layout.Generation = r.written;
    layout.ConfigFileBytes = r.fileBytes;
    layout.ConfigPatches = r.patches;
    test::BoardPaths paths = WriteBoard(dir.Path, layout);
    // Nothing the file layer holds from an earlier row may carry over into this one.
    ResetFiles();
    HostConfigRecord config;
    EXPECT_EQ(ReadHostConfig(paths.ConfigFile, config).Result, r.result);
    EXPECT_EQ(config.Bytes.size(), r.recordBytes);
    // After a short read there is no record, so neither its generation nor its directories are
    // looked at.
    if (r.result != 0) continue;
    EXPECT_EQ(config.Generation, r.found);
    // Where the layout found is not the one written, the directory fields are looked up at the
    // other layout's offsets, and the board's stored paths are no longer what they hold.
    if (r.found == r.written) {
      EXPECT_EQ(DataDir(config), paths.StoredDataDir);
      EXPECT_EQ(MsgDir(config), paths.StoredMsgDir);
    }
  }
}

// The directory exists and only the file is absent, which is what makes this IoFileNotFound and
// not IoPathNotFound.
TEST(ReadHostConfig, MissingFile) {
  TempDir dir;
  ResetFiles();
  HostConfigRecord config;
  EXPECT_EQ(ReadHostConfig(dir.Path + "/RENEGADE.DAT", config).Result, IoFileNotFound);
  EXPECT_TRUE(config.Bytes.empty());
}

// The records are built in memory, so lengths and record sizes that the board writer would not
// produce can be tried on DataDir and MsgDir alone.
TEST(HostConfigDirs, StringsAreCutAtTheFieldAndTheRecord) {
  struct Row {
    const char* name;
    BoardGeneration generation;
    size_t recordBytes;
    size_t at;
    std::string stored;  // length byte and characters
    bool data;
    std::string expected;
  };
  const std::string fortyFive(45, 'D');
  // In the third row the length byte sits at 164 of a 170-byte record and claims 40. Only bytes
  // 165 to 169 are left for characters, so the result is the five of "C:\RG". In the Modern rows
  // the 40-character limit is reached long before the record's end.
  const Row rows[] = {
      {"1.20: no more than 40", BoardGeneration::Modern, 11392, 275,
       std::string(1, char(45)) + fortyFive, true, std::string(40, 'D')},
      {"1.20 message directory", BoardGeneration::Modern, 11392, 398,
       std::string(1, char(200)) + fortyFive, false, std::string(40, 'D')},
      {"older layout: up to the record's end", BoardGeneration::Classic, 170, 164,
       std::string(1, char(40)) + "C:\\RG\\MSGS\\", false, "C:\\RG"},
      {"older layout, data at 0", BoardGeneration::Classic, 9471, 0,
       std::string(1, char(11)) + "C:\\RG\\DATA\\", true, "C:\\RG\\DATA\\"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HostConfigRecord config;
    config.Generation = r.generation;
    // The filler is neither zero nor a path character, so a string that runs on past what was
    // stored shows up in the comparison.
    config.Bytes.assign(r.recordBytes, 0xA5);
    // The second bound keeps the writing itself inside the record: the third row has 12 bytes to
    // store from 164 and room for 6.
    for (size_t i = 0; i < r.stored.size() && r.at + i < r.recordBytes; ++i) {
      // Where char is signed, char(200) is negative; the cast brings back the length byte 200.
      config.Bytes[r.at + i] = static_cast<uint8_t>(r.stored[i]);
    }
    EXPECT_EQ(r.data ? DataDir(config) : MsgDir(config), r.expected);
  }
}

// Unlike the board's configuration, a colour scheme that is short or empty is no error: the read
// gives IoOk and the colours the file lacks come out as 0.
TEST(ReadColourScheme, TakesWhatThereIsOfTheFirstRecord) {
  struct Row {
    const char* name;
    std::optional<size_t> fileBytes;
    std::array<uint8_t, 10> expected;
  };
  // The ten colours start at byte 31, so a file of 36 bytes holds bytes 31 to 35, the first five
  // colours, and the other five are expected as 0.
  const Row rows[] = {
      {"whole", std::nullopt, {7, 0x8C, 0, 3, 4, 5, 6, 15, 0x1E, 9}},
      {"several records", 231 * 3, {7, 0x8C, 0, 3, 4, 5, 6, 15, 0x1E, 9}},
      {"36 bytes", 36, {7, 0x8C, 0, 3, 4, 0, 0, 0, 0, 0}},
      {"empty", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    BoardSpec layout;
    layout.Colours = {7, 0x8C, 0, 3, 4, 5, 6, 15, 0x1E, 9};
    layout.SchemeFileBytes = r.fileBytes;
    test::BoardPaths paths = WriteBoard(dir.Path, layout);
    ResetFiles();
    ColourSchemeRecord scheme;
    // Filled beforehand, so that the zeros expected from short files must have been put there by
    // the read.
    scheme.fill(0xEE);
    ASSERT_EQ(ReadColourScheme(paths.SchemeFile, scheme).Result, IoOk);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(scheme[31 + k], r.expected[k]) << "colour " << k;
  }
  ColourSchemeRecord scheme;
  // Here the directory is missing too, which gives a different result from a file missing in a
  // directory that exists.
  EXPECT_EQ(ReadColourScheme("/nonexistent-quor-dir/SCHEME.DAT", scheme).Result, IoPathNotFound);
}

// A sample missing makes a skip that says why on one line (the line the
// run's summary shows), and a failure as well where CI is set, so that a
// run that must read the real files cannot pass without them.
TEST(HostConfigSamples, AMissingSampleSaysWhyOnOneLine) {
  // The test changes the process's environment. Its one ASSERT stands before the first setenv, and
  // the loop uses only EXPECT, so a failing row still reaches the restoring lines at the end.
  TempDir dir;
  ASSERT_TRUE(test::WriteFileBytes(dir.Path + "/THERE.DAT", "x"));
  const std::string samples = test::SamplesDir();
  const char* ci = std::getenv("CI");
  // Copied now, because the pointer from getenv may not survive the setenv calls below. Afterwards
  // the pointer serves only to tell whether CI was set at all.
  const std::string ciWas = ci != nullptr ? ci : "";
  struct Row {
    const char* name;
    std::string setting;  // QUOR_SAMPLES
    const char* second;   // asked for after THERE.DAT
    bool ci;
    std::string reason;
  };
  const std::string why = " (set QUOR_SAMPLES to their directory): ";
  const Row rows[] = {
      {"all there", dir.Path, "THERE.DAT", false, ""},
      {"one missing", dir.Path, "RG/GONE.DAT", false,
       "sample board files missing from " + dir.Path + why + "RG/GONE.DAT"},
      {"the setting empty", "", "RG/GONE.DAT", false,
       "sample board files missing from \"\"" + why + "THERE.DAT, RG/GONE.DAT"},
      {"one missing under CI", dir.Path, "RG/GONE.DAT", true,
       "sample board files missing from " + dir.Path + why + "RG/GONE.DAT"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    setenv("QUOR_SAMPLES", r.setting.c_str(), 1);
    // The rows without CI set it to an empty string, so an empty value must count as not set.
    setenv("CI", r.ci ? "true" : "", 1);
    std::string reason;
    if (r.ci) {
      // The macro takes in the failure that MissingSamples reports, and itself fails if there is
      // none or its text lacks "CI is set". The nonfatal form lets the statement assign to a local
      // variable.
      EXPECT_NONFATAL_FAILURE(reason = test::MissingSamples({"THERE.DAT", r.second}), "CI is set");
    } else {
      // Called bare, so a failure reported here without CI would fail this test.
      reason = test::MissingSamples({"THERE.DAT", r.second});
    }
    EXPECT_EQ(reason, r.reason);
    EXPECT_EQ(reason.find('\n'), std::string::npos);
  }
  // Later tests in the same process look for their samples through this setting.
  setenv("QUOR_SAMPLES", samples.c_str(), 1);
  if (ci != nullptr) {
    setenv("CI", ciWas.c_str(), 1);
  } else {
    // An unset CI is made unset again, not left empty.
    unsetenv("CI");
  }
}

// The real files of 1.20 boards, copied out of the read-only samples.
TEST(HostConfigSamples, RealBoardsRead) {
  const std::string missing = test::MissingSamples({"leewoodridge-RenegadeBBS/RENEGADE/RENEGADE.DAT",
                                                     "leewoodridge-RenegadeBBS/RENEGADE/DATA/SCHEME.DAT",
                                                     "Renegade-Exodus-RG119SRC/RENEGADE.DAT"});
  // The skip returns from the test, so nothing below runs without all three files.
  if (!missing.empty()) GTEST_SKIP() << missing;
  const std::string samples = test::SamplesDir();
  struct Row {
    const char* config;
    const char* scheme;  // null: none
    std::string dataDir, msgDir;
    std::array<uint8_t, 10> colours;
  };
  const Row rows[] = {
      {"leewoodridge-RenegadeBBS/RENEGADE/RENEGADE.DAT", "leewoodridge-RenegadeBBS/RENEGADE/DATA/SCHEME.DAT",
       "C:\\RENEGADE\\DATA\\", "C:\\RENEGADE\\MSGS\\", {3, 14, 9, 31, 11, 9, 3, 59, 12, 10}},
      {"Renegade-Exodus-RG119SRC/RENEGADE.DAT", nullptr, "F:\\RG\\DATA\\", "F:\\RG\\MSGS\\", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.config);
    TempDir dir;
    std::error_code error;
    // With an error code given, a failed copy is reported by the ASSERT below and does not throw.
    std::filesystem::copy_file(samples + "/" + r.config, dir.Path + "/RENEGADE.DAT", error);
    ASSERT_FALSE(error) << error.message();
    ResetFiles();
    HostConfigRecord config;
    ASSERT_EQ(ReadHostConfig(dir.Path + "/RENEGADE.DAT", config).Result, IoOk);
    EXPECT_EQ(config.Generation, BoardGeneration::Modern);
    EXPECT_EQ(DataDir(config), r.dataDir);
    EXPECT_EQ(MsgDir(config), r.msgDir);
    // The second board has no scheme file, so its colours in the table are never compared.
    if (r.scheme == nullptr) continue;
    std::filesystem::copy_file(samples + "/" + r.scheme, dir.Path + "/SCHEME.DAT", error);
    ASSERT_FALSE(error) << error.message();
    ColourSchemeRecord scheme;
    // Copied as SCHEME.DAT and asked for in lower case: the name must be found whatever its case.
    ASSERT_EQ(ReadColourScheme(dir.Path + "/scheme.dat", scheme).Result, IoOk);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(scheme[31 + k], r.colours[k]) << "colour " << k;
  }
}

}  // namespace
}  // namespace quor
