// Start-up on Linux: a board directory reached through a symbolic link.
#include "review/Startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/SystemWords.h"
#include "review/StartupFixture.h"
#include "support/ReviewFixtures.h"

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
