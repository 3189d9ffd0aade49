// quor --log end to end: the real program in a pseudo-terminal, the board's
// pack and a node's removal between an offer and its decision, and the
// board's sysop log afterwards as its own log viewer shows it: each line
// drawn by the colour-code writer, with the board's colour scheme, into the
// cells expected.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/ReviewFixturesLinux.h"
#include "support/ScreenText.h"
#include "tui/Toolkit.h"
#include "view/ColourWriter.h"

namespace quor::test {
namespace {

constexpr int ExitWaitMs = 60000;
constexpr uint8_t Unv = 4;
constexpr uint8_t Del = 1;
// The board's scheme: ^1 white, ^3 cyan, ^5 yellow.
constexpr std::array<uint8_t, 10> Scheme = {7, 15, 2, 3, 4, 14, 6, 7, 8, 9};
// The colour the viewer starts each line in.
constexpr uint8_t LineColour = 7;

TEST(DecisionLogE2E, TheBoardsLogViewerShowsWhereEachDecisionWent) {
  BoardSpec layout;
  layout.Colours = Scheme;
  HeaderSpec moving = Header("Moving |12on^0", Unv);
  moving.FromName = "^3J\x81rgen";
  layout.Bases = {Base("|11General |15Chat", "GENERAL", {Header("Gone", Del), moving}),
                  Base("Files", "FILES", {Header("Gone soon", Unv)})};
  layout.LogsSubdir = "LOGS";
  ReviewRun run;
  WriteReviewBoard(run, layout);
  const std::string nodeLine = "   ^3Node 1: Mara Quill logged on^1\r\n";
  ASSERT_TRUE(WriteFileBytes(run.Paths.LogFile, nodeLine));

  run.Quor = PtyStart({QuorBinary(), "--log", run.Paths.BoardDir});
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Moving |12on^0"));
  // The pack moves it to the first record.
  ASSERT_EQ(RunTool("BoardPeer", {"pack", run.Paths.HeaderFiles[0], run.Paths.TextFiles[0]}), 0);
  PtySend(*run.Quor, "VC");
  ASSERT_TRUE(WaitForOffer(*run.Quor, "Gone soon"));
  // Another node removes it.
  ASSERT_EQ(RunTool("BoardPeer", {"remove", run.Paths.HeaderFiles[1], "0"}), 0);
  PtySend(*run.Quor, "DC");
  EXPECT_EQ(PtyWaitExit(*run.Quor, ExitWaitMs), 0);
  EXPECT_EQ(Trimmed(PtyRowText(*run.Quor, 10)), "Offered 2, validated 1, deleted 0.");

  const std::vector<std::string> lines = {
      nodeLine,
      "   ^5Quor^1: validated \"Moving on\" by J\x81rgen in ^5General Chat^1, applied to message 1 after the board "
      "moved it^1\r\n",
      "   ^5Quor^1: deleted \"Gone soon\" by Mara Quill in ^5Files^1, could not be saved: the message changed on the "
      "board^1\r\n",
      "   ^5Quor^1: review ended: offered 2, validated 1, deleted 0^1\r\n",
  };
  std::string log;
  for (const std::string& line : lines) log += line;
  const std::vector<uint8_t> bytes = ReadFileBytes(run.Paths.LogFile);
  ASSERT_EQ(std::string(bytes.begin(), bytes.end()), log);

  const std::vector<std::string> shown = {
      "{7:   }{3:Node 1: Mara Quill logged on}",
      "{7:   }{14:Quor}{15:: validated \"Moving on\" by J\xC3\xBCrgen in }{14:General Chat}"
      "{15:, applied to message 1 after the board moved it}",
      "{7:   }{14:Quor}{15:: deleted \"Gone soon\" by Mara Quill in }{14:Files}"
      "{15:, could not be saved: the message changed on the board}",
      "{7:   }{14:Quor}{15:: review ended: offered 2, validated 1, deleted 0}",
  };
  ResetToolkit(25);
  FillCells(' ', 0);
  for (size_t n = 0; n < 10; ++n) Toolkit.CaretPalette[n] = Scheme[n];
  for (size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    // A line as the viewer takes it: without its CR LF, two rows to a line.
    const auto row = static_cast<uint8_t>(1 + 2 * k);
    WriteColoured(1, row, LineColour, lines[k].substr(0, lines[k].size() - 2));
    EXPECT_EQ(Cells(1, row, RunsLength(shown[k])), shown[k]);
    // Nothing after the text: no code drew a cell.
    EXPECT_EQ(Cells(1 + RunsLength(shown[k]) % 80, row + RunsLength(shown[k]) / 80, 1), "{0: }");
  }
}

}  // namespace
}  // namespace quor::test
