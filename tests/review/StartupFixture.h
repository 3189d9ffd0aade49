// The start-up tests' helpers: the whole program run headless, and the
// closing screen's rows compared whole.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quor.h"
#include "platform/DosPaths.h"
#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"
#include "support/ScreenText.h"
#include "tui/Toolkit.h"

namespace quor::test {

struct ScreenRow {
  int Row;
  std::string Text;  // from column 1; the rest of the row is blank
  uint8_t Attr;
};

inline void ExpectNotice() {
  EXPECT_EQ(RowText(1).find("Quor 1.01"), RowText(1).find_first_not_of(' '));
  EXPECT_TRUE(RowAttrIs(1, 1, 80, 15));
  EXPECT_TRUE(RowAttrIs(2, 1, 80, 11));
  EXPECT_TRUE(RowAttrIs(3, 1, 80, 3));
  EXPECT_NE(RowText(2).find_first_not_of(' '), std::string::npos);
  EXPECT_NE(RowText(3).find_first_not_of(' '), std::string::npos);
}

inline void ExpectRows(const std::vector<ScreenRow>& rows) {
  for (int row = 4; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::string expected(80, ' ');
    const ScreenRow* wanted = nullptr;
    for (const ScreenRow& r : rows) {
      if (r.Row == row) wanted = &r;
    }
    if (wanted != nullptr) expected.replace(0, wanted->Text.size(), wanted->Text);
    EXPECT_EQ(RowText(row), expected);
    if (wanted != nullptr) {
      EXPECT_TRUE(RowAttrIs(row, 1, static_cast<int>(wanted->Text.size()), wanted->Attr));
    }
  }
}

inline void ExpectCursorAtEnd(bool hidden) {
  EXPECT_EQ(Toolkit.CursorCol, 1);
  EXPECT_EQ(Toolkit.CursorRow, 20);
  EXPECT_EQ(Toolkit.Cursor, hidden ? CursorLook::Hidden : CursorLook::Normal);
}

// Standard output and error go to `out` and `err` (or nowhere).
inline int RunHeadless(const std::vector<std::string>& args, std::string* err = nullptr, std::string* out = nullptr) {
  std::string ignored;
  RunOptions options;
  options.Headless = true;
  options.Err = err != nullptr ? err : &ignored;
  options.Out = out != nullptr ? out : &ignored;
  return RunQuor(args, options);
}

// Whether a DOS path typed as the board directory is the board's, its drive
// mapped as its stored paths' are (Linux), rather than the host's own
// (Windows, where its drive letters are).
inline bool TypedDosPathsAreMapped() {
  ResetFiles();
  TakeBoardDirectory("C:\\RG");
  const bool mapped = !HostsOwnPath("C:\\RG");
  ResetFiles();
  return mapped;
}

struct StartupFixture : ::testing::Test {
  void SetUp() override { ClearDriveVariables(); }
  void TearDown() override { ClearDriveVariables(); }
};

}  // namespace quor::test
