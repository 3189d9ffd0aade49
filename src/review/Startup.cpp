// Start-up and closing: the notice, the board directory, RENEGADE.DAT and
// SCHEME.DAT, the palettes, the text buffer, and the closing screen.
#include "review/Startup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "hostdata/HostConfig.h"
#include "platform/Cp437Text.h"
#include "platform/DosPaths.h"
#include "platform/Environment.h"
#include "platform/FileChecks.h"
#include "platform/SharedFiles.h"
#include "platform/SystemWords.h"
#include "review/FailureWords.h"
#include "review/NoteRow.h"
#include "review/ReviewState.h"
#include "tui/Strings.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

constexpr uint8_t MessageCol = 1;
constexpr uint8_t CursorRowAtEnd = 20;
constexpr uint8_t ErrorColour = 12;
constexpr uint8_t ErrorNumberColour = 11;
constexpr uint8_t UsageColour = 9;
constexpr uint8_t ExampleColour = 7;
constexpr uint8_t HintColour = 7;
constexpr uint8_t CauseColour = 7;
constexpr uint8_t ReasonRow = 7;
constexpr uint8_t ReasonColour = 7;
constexpr uint8_t LogNoteRow = 9;
constexpr uint8_t LogNoteColour = 14;
constexpr uint8_t TallyRow = 10;
constexpr uint8_t TallyColour = 11;
constexpr uint8_t SkippedRow = 11;
constexpr uint8_t SkippedColour = 12;
constexpr uint8_t DriveNoteRow = 12;
constexpr uint8_t DriveNoteColour = 7;
constexpr uint8_t DecisionNoteColour = 12;
constexpr size_t ScreenWidth = 80;

void ShowNotice() {
  WriteAt(1, 1, 15, Centre(std::string(ProgramVersion) + "  -  review of unvalidated messages for Renegade boards", 80));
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

// A DOS path given on a drive with no directory here: only a setting helps.
// (On Windows the path typed means what it says: no setting applies.)
char UnmappedGivenDrive(UsageCause cause) {
  const char drive = DriveOf(GivenPath());
  return cause == UsageCause::NoDirectory && drive != 0 && !DriveMapped(drive) && !HostsOwnPath(Review.BbsDir)
             ? drive
             : 0;
}

// The path as the user gave it, in cells, fitted to the row.
std::string FitPathToRow(UsageCause cause, const std::string& given) {
  return KeepEnd(Cp437FromUtf8(given), static_cast<size_t>(ScreenColumns) - UsageCauseText(cause, "").size());
}

int UsageExit(UsageCause cause) {
  WriteAt(MessageCol, 5, UsageColour, "  You must run Quor with one commandline parameter, the path to your");
  const std::string example(HostWords().ExampleBoardDir);
  WriteAt(MessageCol, 6, UsageColour, "  Renegade directory (e.g. " + example + ").  For example");
  WriteAt(MessageCol, 8, ExampleColour, "quor " + example);
  WriteAt(MessageCol, 10, CauseColour, UsageCauseText(cause, FitPathToRow(cause, GivenPath())));
  if (const char drive = UnmappedGivenDrive(cause); drive != 0) {
    WriteAt(MessageCol, 11, HintColour, UnmappedDriveText(drive));
  }
  // Kept for standard error, where it stays in the scrollback.
  Review.ErrorLine = UsageCauseLine(cause);
  return EndWith(AbortExitCode);
}

void ShowUnmappedDrive(char drive) {
  WriteAt(MessageCol, 8, HintColour, UnmappedDriveText(drive));
}

// A drive whose setting names no directory is the cause, not the file.
std::string MissingDriveRoot(const std::string& path) {
  const char drive = HostsOwnPath(path) ? 0 : DriveOf(path);
  if (drive == 0 || !DriveMapped(drive)) return {};
  // A drive that is the system's own (on Windows) has no setting to blame.
  const std::string& root = Paths.DriveRoots[drive - 'A'];
  if (root.empty()) return {};
  // The root is a host path: where its own drive letter is no drive of the
  // board's (Windows, once the board is named), the lookup can't take it.
  ResolvedPath where = ResolvePath(root);
  return where.Exists || IdentityAtPath(root).Exists ? std::string() : root;
}

// Row 7: the reason and the Linux path tried, the path cut from the left so
// that its end (the file's name) stays in the 80 columns.
void ShowReason(uint16_t ioResult, int sysError, const std::string& path, const std::string& lead = {}) {
  std::string prefix = lead + FailureReason(ioResult, sysError) + ": ";
  std::string where = ResolvePath(path).HostPath;
  if (const std::string root = MissingDriveRoot(path); !root.empty()) {
    prefix = "directory not found: QUOR_DRIVE_" + std::string(1, DriveOf(path)) + " names ";
    where = root;
  }
  if (where.empty()) where = path;
  WriteAt(MessageCol, ReasonRow, ReasonColour, PathNote(prefix, where));
}

void ShowTally() {
  const ScanTally& tally = Review.Tally;
  // Only a scan that went through every base may say that nothing waits.
  if (tally.Offered == 0 && tally.SkippedLocked == 0 && tally.AllScanned) {
    WriteAt(MessageCol, TallyRow, TallyColour, "No unvalidated messages found.");
  } else {
    WriteAt(MessageCol, TallyRow, TallyColour,
            "Offered " + std::to_string(tally.Offered) + ", validated " + std::to_string(tally.Validated) +
                ", deleted " + std::to_string(tally.Deleted) + ".");
  }
  if (tally.SkippedLocked > 0) {
    WriteAt(MessageCol, SkippedRow, SkippedColour,
            "Skipped " + std::to_string(tally.SkippedLocked) + " locked by another program.");
  }
}

// A note cut into rows of the screen: a row ends after a word where one
// ends within it, so that no word is cut in two.
std::vector<std::string> NoteRows(const std::string& note) {
  std::vector<std::string> rows;
  const std::string shown = Cp437FromUtf8(note);
  for (size_t at = 0; at < shown.size();) {
    size_t end = std::min(shown.size(), at + ScreenWidth);
    if (const size_t space = shown.rfind(' ', end); end < shown.size() && space != std::string::npos && space > at) {
      end = space;
    }
    rows.push_back(shown.substr(at, end - at));
    at = end < shown.size() && shown[end] == ' ' ? end + 1 : end;
  }
  return rows;
}

// From row 12 to row 19 (row 20 stays free for the cursor): what became of
// the decisions that did not simply land, a row each, then the drive
// settings passed over, each on as many rows as it needs (both of its paths
// matter). Decisions that don't fit are counted on the last of their rows
// and all of them go to standard error.
void ShowClosingNotes() {
  std::vector<std::string> driveRows;
  for (const std::string& note : Review.DriveNotes) {
    for (std::string& row : NoteRows(note)) driveRows.push_back(std::move(row));
  }
  const int rows = CursorRowAtEnd - DriveNoteRow;
  const int driveRoom = std::min<int>(static_cast<int>(driveRows.size()), rows);
  const std::vector<std::string>& lines = Review.DecisionLines;
  const int room = rows - driveRoom;
  const bool fits = static_cast<int>(lines.size()) <= room;
  const int shown = fits ? static_cast<int>(lines.size()) : std::max(room - 1, 0);
  uint8_t row = DriveNoteRow;
  for (int i = 0; i < shown; ++i) {
    WriteAt(MessageCol, row++, DecisionNoteColour, Cp437FromUtf8(lines[static_cast<size_t>(i)]).substr(0, ScreenWidth));
  }
  if (!fits && room > 0) {
    WriteAt(MessageCol, row++, DecisionNoteColour,
            "... and " + std::to_string(lines.size() - static_cast<size_t>(shown)) +
                " more like these (all of them on standard error)");
  }
  if (!fits) {
    for (const std::string& line : lines) Review.ErrorLine += (Review.ErrorLine.empty() ? "" : "\nquor: ") + line;
  }
  for (int i = 0; i < driveRoom && row < CursorRowAtEnd; ++i) {
    WriteAt(MessageCol, row++, DriveNoteColour, driveRows[static_cast<size_t>(i)]);
  }
}

// The root the board's place gives a drive: of the roots inferred from
// where the board lies (as typed first, then with links resolved), the
// first under which every stored directory on that drive is there; else the
// first of all, so that a failure names the board that was named. Empty
// when none can be inferred. Leaves the drive mapped to the last one tried.
std::string RootWhereTheBoardLies(char drive, const std::vector<std::string>& boardDirs,
                                  const std::vector<std::string>& stored) {
  std::vector<std::string> roots;
  for (const std::string& dir : boardDirs) {
    for (const std::string& path : stored) {
      std::string root = InferredDriveRoot(dir, path);
      if (!root.empty() && DriveOf(path) == drive) roots.push_back(std::move(root));
    }
  }
  for (const std::string& root : roots) {
    MapDrive(drive, root);
    const bool allThere = std::all_of(stored.begin(), stored.end(), [&](const std::string& path) {
      return DriveOf(path) != drive || ResolvePath(path).Exists;
    });
    // What the trials found must not stand for where another root leads.
    ForgetKeptPaths();
    if (allThere) return root;
  }
  return roots.empty() ? std::string() : roots.front();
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

  const BoardConfigRead read = ReadBoardConfig();
  const uint16_t result = read.Status.Result;
  if (result != IoOk && !read.Scheme) {
    WriteAt(MessageCol, 5, ErrorColour, "Unable to read RENEGADE.DAT");
    WriteAt(MessageCol, 6, ErrorNumberColour, "Error number: " + IntToStr(result));
    ShowReason(result, read.Status.SysError, read.Path);
    return EndWith(result);
  }
  if (result != IoOk) {
    WriteAt(MessageCol, 6, ErrorColour, "Unable to read SCHEME.DAT");
    ShowReason(result, read.Status.SysError, read.Path);
    if (read.Status.Drive != 0) ShowUnmappedDrive(read.Status.Drive);
    ShowClosingNotes();
    return EndWith(result);
  }

  for (size_t k = 0; k < 10; ++k) Toolkit.CaretPalette[k] = Review.ColourScheme[SchemeColoursOffset + k];
  SetUiPalette();

  Review.TextBuffer = static_cast<uint8_t*>(Allocate(TextBufferSize));
  if (Review.TextBuffer == nullptr) {
    WriteAt(MessageCol, 6, ErrorColour, "Unable to allocate enough RAM for the buffer");
    return EndWith(AbortExitCode);
  }
  return 0;
}

BoardConfigRead ReadBoardConfig() {
  const std::string configPath = BoardPath(Review.BbsDir, "RENEGADE.DAT");
  IoStatus status = ReadHostConfig(configPath, Review.HostConfig);
  if (status.Result != IoOk) return {.Status = status, .Path = configPath, .Scheme = false};
  InferDrives();
  const std::string schemePath = BoardPath(DataDir(Review.HostConfig), "SCHEME.DAT");
  status = ReadColourScheme(schemePath, Review.ColourScheme);
  return {.Status = status, .Path = status.Result == IoOk ? std::string() : schemePath, .Scheme = true};
}

UsageCause CheckBoardArgument() {
  if (Review.Args.size() != 1) return UsageCause::ArgumentCount;
  Review.BbsDir = TakeBoardDirectory(Review.Args[0]);
  if (!CheckDirectory(Review.BbsDir)) {
    if (NamesNonDirectory(Review.Args[0])) return UsageCause::NotADirectory;
    // A directory under another user's private home is there, but not for
    // this user: the open of a file in it says so.
    DosFile probe;
    const std::string inside = Review.BbsDir + (Review.BbsDir.empty() || Review.BbsDir.back() == '/' ||
                                                        Review.BbsDir.back() == '\\'
                                                    ? ""
                                                    : "/") +
                               "RENEGADE.DAT";
    const IoStatus opened = OpenFile(probe, inside, 1, OpenFor::Reading);
    if (IsOpen(probe)) CloseFile(probe);
    return opened.Result == IoAccessDenied ? UsageCause::AccessDenied : UsageCause::NoDirectory;
  }
  if (!FileExists(Review.BbsDir + "RENEGADE.DAT")) return UsageCause::NoRenegadeDat;
  return UsageCause::None;
}

std::string UsageCauseText(UsageCause cause, std::string_view shownPath) {
  switch (cause) {
    case UsageCause::ArgumentCount:
      return "Give exactly one argument: the board directory (where RENEGADE.DAT is).";
    case UsageCause::NoDirectory: return "No such directory: " + std::string(shownPath);
    case UsageCause::NotADirectory: return "Not a directory: " + std::string(shownPath);
    case UsageCause::AccessDenied: return "Access denied: " + std::string(shownPath);
    case UsageCause::NoRenegadeDat: return "No RENEGADE.DAT in " + std::string(shownPath);
    case UsageCause::None: break;
  }
  return {};
}

std::string UsageCauseLine(UsageCause cause) {
  std::string line = UsageCauseText(cause, PrintableUtf8(GivenPath()));
  if (const char drive = UnmappedGivenDrive(cause); drive != 0) line += "; " + UnmappedDriveText(drive);
  return line;
}

void InferDrives() {
  const std::vector<std::string> boardDirs = BoardHostDirs(Review.BbsDir);
  const std::vector<std::string> stored = {DataDir(Review.HostConfig), MsgDir(Review.HostConfig)};
  for (const std::string& path : stored) {
    const char drive = DriveOf(path);
    // The first stored path on a drive settles it for the others.
    if (drive == 0 || (&path != &stored.front() && DriveOf(stored.front()) == drive)) continue;
    const std::string given = Paths.DriveRoots[drive - 'A'];
    const std::string root = RootWhereTheBoardLies(drive, boardDirs, stored);
    if (root.empty()) continue;
    MapDrive(drive, root);
    // A setting left in a profile or a crontab must not send the review to
    // another board than the one named: it is passed over, and said so.
    if (!given.empty() && !SameDirectory(given, root)) {
      const std::string letter(1, drive);
      Review.DriveNotes.push_back("QUOR_DRIVE_" + letter + "=" + given + " not used: drive " + letter + ": is " +
                                  root + ", where the board named lies");
    }
  }
}

int Finish(const ScanOutcome& scan) {
  CursorOn();
  ClearScreen();
  ShowNotice();
  int exitCode = 0;
  const ScanFailureRecord& failure = scan.Failure;
  if (failure.IoResult != 0) {
    const char* what = failure.Update ? "Review stopped: unable to update " : "Review stopped: unable to read ";
    WriteAt(MessageCol, 5, ErrorColour, PathNote(what, failure.Path));
    WriteAt(MessageCol, 6, ErrorNumberColour, "Error number: " + IntToStr(failure.IoResult));
    // The byte is on every node's screen already; only the disk has not said so.
    ShowReason(failure.IoResult, failure.SysError, failure.Path,
               failure.Unconfirmed ? "written, not confirmed on disk: " : "");
    // Nothing else would tell the operator why a stored directory could not be reached.
    if (failure.Drive != 0) ShowUnmappedDrive(failure.Drive);
    exitCode = failure.IoResult;
  }
  // The review went on without its log: said again where the operator looks last.
  if (!Review.LogNote.empty()) WriteAt(MessageCol, LogNoteRow, LogNoteColour, Review.LogNote);
  ShowTally();
  ShowClosingNotes();
  if (Review.TextBuffer != nullptr) Release(Review.TextBuffer);
  Review.TextBuffer = nullptr;
  SetCursorPos(MessageCol, CursorRowAtEnd);
  return exitCode;
}

}  // namespace quor
