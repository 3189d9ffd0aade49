// Start-up and closing: the notice, the board directory, RENEGADE.DAT and
// SCHEME.DAT, the palettes, the text buffer, and the closing screen.
#include "review/Startup.h"

#include <stdlib.h>

#include <string>

#include "hostdata/HostConfig.h"
#include "platform/Cp437Text.h"
#include "platform/DosPaths.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "review/ReviewState.h"
#include "tui/FileChecks.h"
#include "tui/Strings.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

constexpr int UsageExitCode = 255;
constexpr int NoMemoryExitCode = 255;
constexpr size_t BbsDirKept = 80;
constexpr uint8_t MessageCol = 1;
constexpr uint8_t CursorRowAtEnd = 20;
constexpr uint8_t ErrorColour = 12;
constexpr uint8_t ErrorNumberColour = 11;
constexpr uint8_t UsageColour = 9;
constexpr uint8_t ExampleColour = 7;
constexpr uint8_t HintColour = 7;
constexpr uint8_t CauseColour = 7;

void ShowNotice() {
  WriteAt(1, 1, 15, Centre("Quor 1.01  -  review of unvalidated messages for Renegade boards", 80));
  WriteAt(1, 2, 11, Centre("Copyright (c) the Quor authors; all rights reserved", 80));
  WriteAt(1, 3, 3, Centre("Free to use and to pass on unchanged, at no charge", 80));
}

int EndWith(int exitCode) {
  SetCursorPos(MessageCol, CursorRowAtEnd);
  return exitCode;
}

// The argument as the user gave it; an empty one shown as such.
std::string GivenPath() {
  if (Review.Args.size() != 1) return {};
  return Review.Args[0].empty() ? "\"\"" : Review.Args[0];
}

// The path as the user gave it, in cells: its end is what tells one
// directory from another, so a path too long for the row loses its start.
std::string FitPathToRow(UsageCause cause, const std::string& given) {
  const size_t room = static_cast<size_t>(ScreenColumns) - UsageCauseText(cause, "").size();
  std::string shown = Cp437FromUtf8(given);
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return shown;
}

int UsageExit(UsageCause cause) {
  WriteAt(MessageCol, 5, UsageColour, "  You must run Quor with one commandline parameter, the path to your");
  WriteAt(MessageCol, 6, UsageColour, "  Renegade directory (e.g. C:\\RG\\).  For example");
  WriteAt(MessageCol, 8, ExampleColour, "QUOR C:\\RG\\");
  WriteAt(MessageCol, 10, CauseColour, UsageCauseText(cause, FitPathToRow(cause, GivenPath())));
  // Kept for standard error, where it stays in the scrollback.
  Review.ErrorLine = UsageCauseLine(cause);
  return EndWith(UsageExitCode);
}

void ShowUnmappedDrive(char drive) {
  std::string letter(1, drive);
  WriteAt(MessageCol, 8, HintColour,
          "Drive " + letter + ": is not mapped: set QUOR_DRIVE_" + letter + " to its Linux directory");
}

void SetUiPalette() {
  UiPaletteRecord& ui = Review.UiPalette;
  ui.FrameLightColour = 9;
  ui.FrameDarkColour = 0;
  ui.BarBackground = 16;
  ui.KeyColour = 11;
  ui.KeyTextColour = 15;
  ui.KeyDashColour = 1;
  ui.LabelColour = 15;
  ui.DimLabelColour = 7;
  ui.TitleColour = 11;
  ui.FlagLabelColour = 7;
  ui.FieldFillChar = 249;
}

}  // namespace

int Startup() {
  CursorOff();
  ClearScreen();
  ShowNotice();

  if (UsageCause cause = CheckBoardArgument(); cause != UsageCause::None) return UsageExit(cause);

  uint16_t result = ReadHostConfig(BoardPath(Review.BbsDir, "RENEGADE.DAT"), Review.HostConfig);
  if (result != IoOk) {
    WriteAt(MessageCol, 5, ErrorColour, "Unable to read RENEGADE.DAT");
    WriteAt(MessageCol, 6, ErrorNumberColour, "Error number: " + IntToStr(result));
    return EndWith(result);
  }

  InferDrives();
  Files.UnmappedDrive = 0;
  result = ReadColourScheme(BoardPath(DataDir(Review.HostConfig), "SCHEME.DAT"), Review.ColourScheme);
  if (result != IoOk) {
    WriteAt(MessageCol, 6, ErrorColour, "Unable to read SCHEME.DAT");
    if (Files.UnmappedDrive != 0) ShowUnmappedDrive(Files.UnmappedDrive);
    return EndWith(result);
  }

  for (size_t k = 0; k < 10; ++k) Toolkit.CaretPalette[k] = Review.ColourScheme[SchemeColoursOffset + k];
  SetUiPalette();

  Review.TextBuffer = static_cast<uint8_t*>(Allocate(TextBufferSize));
  if (Review.TextBuffer == nullptr) {
    WriteAt(MessageCol, 6, ErrorColour, "Unable to allocate enough RAM for the buffer");
    return EndWith(NoMemoryExitCode);
  }
  return 0;
}

UsageCause CheckBoardArgument() {
  if (Review.Args.size() != 1) return UsageCause::ArgumentCount;
  Review.BbsDir = Review.Args[0].substr(0, BbsDirKept);
  if (!CheckDirectory(Review.BbsDir)) return UsageCause::NoDirectory;
  if (!FileExists(Review.BbsDir + "RENEGADE.DAT")) return UsageCause::NoRenegadeDat;
  return UsageCause::None;
}

std::string UsageCauseText(UsageCause cause, std::string_view shownPath) {
  switch (cause) {
    case UsageCause::ArgumentCount:
      return "Give exactly one argument: the board directory (where RENEGADE.DAT is).";
    case UsageCause::NoDirectory: return "No such directory: " + std::string(shownPath);
    case UsageCause::NoRenegadeDat: return "No RENEGADE.DAT in " + std::string(shownPath);
    case UsageCause::None: break;
  }
  return {};
}

std::string UsageCauseLine(UsageCause cause) {
  return UsageCauseText(cause, PrintableUtf8(GivenPath()));
}

void InferDrives() {
  ResolvedPath board = ResolvePath(Review.BbsDir);
  if (!board.Exists) return;
  char* real = realpath(board.HostPath.c_str(), nullptr);
  if (real == nullptr) return;
  std::string boardHostDir = real;
  free(real);
  InferDrive(boardHostDir, DataDir(Review.HostConfig));
  InferDrive(boardHostDir, MsgDir(Review.HostConfig));
}

int Finish() {
  CursorOn();
  ClearScreen();
  ShowNotice();
  int exitCode = 0;
  if (Review.Failure.IoResult != 0) {
    const char* what = Review.Failure.Update ? "Review stopped: unable to update "
                                             : "Review stopped: unable to read ";
    WriteAt(MessageCol, 5, ErrorColour, what + Review.Failure.Path);
    WriteAt(MessageCol, 6, ErrorNumberColour, "Error number: " + IntToStr(Review.Failure.IoResult));
    // Nothing else would tell the operator why a stored directory could not be reached.
    if (Files.UnmappedDrive != 0 && DriveOf(Review.Failure.Path) == Files.UnmappedDrive) {
      ShowUnmappedDrive(Files.UnmappedDrive);
    }
    exitCode = Review.Failure.IoResult;
  }
  if (Review.TextBuffer != nullptr) Release(Review.TextBuffer);
  Review.TextBuffer = nullptr;
  SetCursorPos(MessageCol, CursorRowAtEnd);
  return exitCode;
}

}  // namespace quor
