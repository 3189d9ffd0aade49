// Start-up and closing on Linux: a board directory reached through a
// symbolic link, and one whose path is not ASCII.
#include "review/Startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/SystemWords.h"
#include "review/StartupFixture.h"
#include "support/ReviewFixtures.h"
#include "support/ScreenText.h"

namespace quor::test {
namespace {

TEST_F(StartupFixture, WithoutTheVariableOnlyTheBoardsPathTellsTheDrive) {
  TempDir dir, elsewhere;
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  BoardPaths board = WriteBoard(dir.Path, layout);
  // A link is followed to the board's real directory, .../RG: inferred.
  std::string link = elsewhere.Path + "/node";
  ASSERT_EQ(symlink(board.BoardDir.c_str(), link.c_str()), 0);
  EXPECT_EQ(RunHeadless({link}), 0);

  BoardSpec renamed = layout;
  renamed.HostBoardSubdir = "node1";
  BoardSpec atRoot = layout;
  atRoot.DosBoardDir = "C:\\";
  for (const BoardSpec& other : {renamed, atRoot}) {
    SCOPED_TRACE(other.DosBoardDir);
    TempDir otherRoot;
    BoardPaths copy = WriteBoard(otherRoot.Path, other);
    EXPECT_EQ(RunHeadless({copy.BoardDir}), 3);
    ExpectRows({{6, "Unable to read SCHEME.DAT", 12},
                {7, "directory not found: " + other.DosBoardDir + "DATA\\SCHEME.DAT", 7},
                {8, "Drive C: is not mapped: set QUOR_DRIVE_C to its " + std::string(HostWords().HostDirectory), 7}});
    ExpectCursorAtEnd(true);
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A board below a directory whose name is not ASCII: every path on the
// screen is in the cells' code page (o with diaeresis is 0x94; the euro
// sign, which it lacks, '?'), and a path too long for its row keeps its
// end, cut between characters, never inside one.
TEST_F(StartupFixture, HostPathsAreShownInTheCellsCodePage) {
  const std::string o = "\xC3\xB6";
  const std::string euro = "\xE2\x82\xAC";
  struct Row {
    const char* name;
    std::string below;  // the board's directory below the temporary one, in UTF-8
    std::string cells;  // the same as the cells show it
    std::function<void(BoardSpec&)> shape;
    const char* keys;
    int exitCode;
    // The rows that tell it, given the board directory in cells.
    std::function<std::vector<ScreenRow>(const std::string&)> rows;
  };
  const std::string shortBelow = "/B" + o + "rse/RG";
  const std::string shortCells = "/B\x94rse/RG";
  const std::string longBelow = "/" + Repeated(o, 40) + euro + "/B" + o + "rse/RG";
  const std::string longCells = "/" + std::string(40, '\x94') + "?/B\x94rse/RG";
  auto noScheme = [](BoardSpec& s) { s.WriteScheme = false; };
  auto noBaseList = [](BoardSpec& s) { s.WriteBaseList = false; };
  auto noText = [](BoardSpec& s) {
    s.Bases = {Base("One", "ONE", {Header("a", 4)})};
    s.Bases[0].WriteTextFile = false;
  };
  auto stopped = [](const std::string& path) {
    return std::vector<ScreenRow>{{5, RowWithPath("Review stopped: unable to read ", path), 12},
                                  {6, "Error number: 2", 11},
                                  {7, RowWithPath("not found: ", path), 7},
                                  {10, "Offered 0, validated 0, deleted 0.", 11}};
  };
  const Row rows[] = {
      {"start-up: row 7", shortBelow, shortCells, noScheme, "", 2,
       [](const std::string& board) {
         return std::vector<ScreenRow>{{6, "Unable to read SCHEME.DAT", 12},
                                       {7, "not found: " + board + "/DATA/SCHEME.DAT", 7}};
       }},
      {"start-up: row 7, cut", longBelow, longCells, noScheme, "", 2,
       [](const std::string& board) {
         return std::vector<ScreenRow>{{6, "Unable to read SCHEME.DAT", 12},
                                       {7, RowWithPath("not found: ", board + "/DATA/SCHEME.DAT"), 7}};
       }},
      {"closing: rows 5 and 7", shortBelow, shortCells, noBaseList, "", 2,
       [&](const std::string& board) { return stopped(board + "/DATA/MBASES.DAT"); }},
      {"closing: rows 5 and 7, cut", longBelow, longCells, noBaseList, "", 2,
       [&](const std::string& board) { return stopped(board + "/DATA/MBASES.DAT"); }},
      {"row 8 at S, cut", longBelow, longCells, noText, "S", 255,
       [](const std::string& board) {
         return std::vector<ScreenRow>{
             {8, RowWithPath("Text can't be read: not found: ", board + "/MSGS/ONE.dat"), 12}};
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    BoardSpec layout;
    r.shape(layout);
    const BoardPaths board = WriteBoard(dir.Path + r.below, layout);
    ASSERT_TRUE(std::filesystem::is_directory(dir.Path + r.below));

    EXPECT_EQ(RunQuor({board.BoardDir}, HeadlessRun(r.keys)), r.exitCode);
    for (const ScreenRow& row : r.rows(dir.Path + r.cells)) {
      SCOPED_TRACE("row " + std::to_string(row.Row));
      ASSERT_LE(row.Text.size(), 80u);
      EXPECT_EQ(RowText(row.Row), row.Text + std::string(80 - row.Text.size(), ' '));
      EXPECT_TRUE(RowAttrIs(row.Row, 1, static_cast<int>(row.Text.size()), row.Attr));
    }
  }
}

// The drive is inferred from where the board named lies, as typed and then
// with links resolved; a QUOR_DRIVE_C left in the environment that names
// another directory is passed over and said so on row 12. Told by which
// board's header the decision lands in.
TEST_F(StartupFixture, TheBoardNamedIsTheBoardReviewed) {
  struct Row {
    const char* name;
    const char* hostBoardSubdir;  // the named board's real directory below its drive
    bool throughLink;             // named as LINKS/RG, a link to it
    bool messagesBesideBoard;     // its message directory C:\MSGS\, beside the board
    enum { Unset, Other, SameOtherwiseSpelt, Missing } drive;
    const char* noteRoot;         // the drive the note gives: "named", "link", or none
  };
  const Row rows[] = {
      {"a stale QUOR_DRIVE_C is passed over", "RG", false, false, Row::Other, "named"},
      {"one naming the same directory is no news", "RG", false, false, Row::SameOtherwiseSpelt, nullptr},
      {"one naming a missing directory is passed over", "RG", false, false, Row::Missing, "named"},
      {"a link to a directory of another name", "node1", true, false, Row::Unset, nullptr},
      {"a link, and a stale QUOR_DRIVE_C", "node1", true, false, Row::Other, "link"},
      // The link's own place has RG\DATA but no MSGS: the real place is taken.
      {"a link, the messages beside the board", "RG", true, true, Row::Other, "named"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir named, other, links;
    BoardSpec layout;
    layout.PathForm = StoredPathForm::Dos;
    layout.HostBoardSubdir = r.hostBoardSubdir;
    if (r.messagesBesideBoard) layout.StoredMsgDir = "C:\\MSGS\\";
    layout.Bases = {Base("General", "GENERAL", {Header("named", 4)})};
    BoardPaths board = WriteBoard(named.Path, layout);
    if (r.messagesBesideBoard) std::filesystem::rename(board.MsgDir, named.Path + "/MSGS");
    BoardSpec otherLayout;
    otherLayout.PathForm = StoredPathForm::Dos;
    otherLayout.Bases = {Base("General", "GENERAL", {Header("other", 4)})};
    BoardPaths otherBoard = WriteBoard(other.Path, otherLayout);
    std::string argument = board.BoardDir;
    if (r.throughLink) {
      argument = links.Path + "/RG";
      ASSERT_EQ(symlink(board.BoardDir.c_str(), argument.c_str()), 0);
    }
    const std::string given = r.drive == Row::Other ? other.Path
                              : r.drive == Row::SameOtherwiseSpelt ? named.Path + "/./"
                                                                   : named.Path + "/nowhere";
    if (r.drive != Row::Unset) setenv("QUOR_DRIVE_C", given.c_str(), 1);
    const std::string headerFile = r.messagesBesideBoard ? named.Path + "/MSGS/GENERAL.HDR" : board.HeaderFiles[0];
    const auto named0 = ReadFileBytes(headerFile);
    const auto other0 = ReadFileBytes(otherBoard.HeaderFiles[0]);

    std::string ignored;
    RunOptions options;
    options.Headless = true;
    options.Keys = {'V', 'C'};
    options.Err = &ignored;
    options.Out = &ignored;
    EXPECT_EQ(RunQuor({argument}, options), 0);
    EXPECT_NE(ReadFileBytes(headerFile), named0);
    EXPECT_EQ(ReadFileBytes(otherBoard.HeaderFiles[0]), other0);
    std::vector<ScreenRow> expected = {{10, "Offered 1, validated 1, deleted 0.", 11}};
    if (r.noteRoot != nullptr) {
      const std::string root = std::string(r.noteRoot) == "link" ? links.Path : named.Path;
      const std::string note = "QUOR_DRIVE_C=" + given + " not used: drive C: is " + root + ", where the board named lies";
      // Longer than a row: it goes on on the next, after a whole word.
      ASSERT_GT(note.size(), 80u);
      const std::string first = Trimmed(RowText(12));
      EXPECT_LE(first.size(), 80u);
      EXPECT_EQ(note.compare(0, first.size() + 1, first + " "), 0) << first;
      expected.push_back({12, first, 7});
      expected.push_back({13, note.substr(first.size() + 1), 7});
    }
    ExpectRows(expected);
    unsetenv("QUOR_DRIVE_C");
  }
}

}  // namespace
}  // namespace quor::test
