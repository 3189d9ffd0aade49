// Offers one header on the real terminal, as the scan does, for the
// end-to-end tests of the header panel, the review menu and the pager.
//
//   quor-ShowReview
//
// Writes a small message base into a temporary directory (BASE.HDR with
// three headers, BASE.dat with the text of the second: 20 lines, the first
// in red), draws the header panel for the second header with the message
// number 2 of 3, and opens the review menu on it. Ends when the menu is
// left: the exit code is the header's StatusFlags as the menu left them
// (68, UNV and PVT, when nothing was toggled), or 255 on a break.
#include <clocale>
#include <string>
#include <vector>

#include "Quor.h"
#include "hostdata/HeaderBlocks.h"
#include "hostdata/MessageStore.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/NoteRow.h"
#include "review/ReviewMenu.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"
#include "view/HeaderPanel.h"

namespace {

std::vector<std::string> TextLines() {
  std::vector<std::string> lines = {"|04Red line"};
  for (int i = 2; i <= 20; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

}  // namespace

int main() {
  using namespace quor;
  test::TempDir dir;
  const std::string run = test::MakeTextRun(TextLines());
  test::HeaderSpec fields;
  fields.FromName = "FIRST LAST";
  fields.ToName = "RENEGADE SYSOP";
  fields.Subject = "Hello |04there";
  fields.ODate = "12/24/26";
  fields.PDate = 1234567;
  fields.Day = 12;
  fields.NumReplies = 3;
  fields.TextPosition = 1;
  fields.TextSize = static_cast<uint16_t>(run.size());
  fields.StatusFlags = StatusUnv | StatusPvt;
  MessageHeader header;
  header.Bytes = test::MakeHeader(fields);
  std::string headers;
  for (int i = 0; i < 3; ++i) headers.append(reinterpret_cast<const char*>(header.Bytes.data()), HeaderSize);
  if (!test::WriteFileBytes(dir.Path + "/BASE.HDR", headers) || !test::WriteFileBytes(dir.Path + "/BASE.dat", run)) {
    return 2;
  }
  const MessageBaseRecord base{test::MakeBaseRecord(BoardGeneration::Classic, "|10Gen|12eral", "BASE")};

  if (int refused = BeginRun(RunOptions{}); refused != 0) return refused;
  // The colour roles and the text buffer, as start-up leaves them.
  Review.UiPalette = {9, 0, 16, 11, 15, 1, 15, 7, 11, 7, 249};
  Review.HostConfig = {test::MakeHostConfig(BoardGeneration::Classic, "", dir.Path + "/"), BoardGeneration::Classic, {}};
  Review.TextBuffer = static_cast<uint8_t*>(Allocate(TextBufferSize));
  CursorOff();
  ClearScreen();

  // The second header offered, as the scan offers it.
  DosFile headerFile;
  const BaseFiles files{dir.Path + "/BASE.HDR", dir.Path + "/BASE.dat"};
  int exitCode = 2;
  const bool read = OpenFile(headerFile, files.HeaderPath, HeaderSize, OpenFor::Reading).Result == IoOk &&
                    ReadHeaderAt(headerFile, 1, header).Result == IoOk;
  if (IsOpen(headerFile)) CloseFile(headerFile);
  if (read) {
    ShowHeaderFrame(Review.UiPalette);
    ShowHeaderFields(Review.UiPalette, header, base, 2, 3);
    ReviewMenu(header, base,
               OfferPlace{.Index = 1,
                          .HeaderCount = 3,
                          .Files = files,
                          .Identity = IdentityOf(header, files.TextPath),
                          .OfferedFlags = StatusFlags(header),
                          .Wait = WaitForOtherProgram});
    exitCode = BreakTaken() ? 255 : StatusFlags(header);
  }

  return EndRun(exitCode);
}
