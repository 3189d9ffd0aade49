// quor --pending and --list in-process: the counts per base (or the waiting
// messages) and the total for boards of both generations and as a DOS
// emulator shares them, the failures with the review's codes and the file
// named, the same for both, and every file of the board unchanged.
#include "review/PendingCount.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/SystemWords.h"
#include "Quor.h"
#include "support/BoardWriter.h"
#include "review/StartupFixture.h"
#include "support/ReviewFixtures.h"

namespace quor::test {
namespace {

// Waiting is decided by this bit alone: status 4, 5 (with Del) and 6 are all expected among the
// waiting messages, while 0 and Del by itself are not.
constexpr uint8_t Unv = 4;
constexpr uint8_t Del = 1;

// The environment belongs to the whole process, so a drive variable set by one test would reach
// the next. Clearing on both sides also covers a test that leaves its setting in place, as the
// stale-drive test does.
struct PendingFixture : ::testing::Test {
  void SetUp() override { ClearDriveVariables(); }
  void TearDown() override { ClearDriveVariables(); }
};

// Works on its own copy of the header and returns it, so calls nest inside the base lists. The
// date is signed seconds from 1970: 1634822863 must list as 2021-10-21 13:27, and -1 as 1969-12-31
// 23:59, one second before the epoch.
HeaderSpec Posted(HeaderSpec header, int32_t pdate, std::string from = "Mara Quill", std::string to = "All") {
  header.PDate = pdate;
  header.FromName = std::move(from);
  header.ToName = std::move(to);
  return header;
}

// Four bases: two waiting in the first (one of them also deleted), none in
// the second, a third whose header file was never made, one waiting in the
// fourth, followed by part of a record that is no header. Names with colour
// codes and CP437 letters, a tab in a subject, control bytes in another.
std::vector<BaseSpec> FourBases() {
  // Statuses in the first base are 4, 0 and 5, so its records 1 and 3 wait. The expected texts
  // below are worked out by hand from these values; a change here has to be carried into both the
  // UTF-8 and the ASCII versions.
  std::vector<BaseSpec> bases = {
      Base("|11General |15Chat", "GENERAL",
           {Posted(Header("a", Unv), 1634822863), Header("b", 0),
            Posted(Header("Tab\there", Unv | Del), 0, "^3J\x81rgen |12Wei\xE1", "|12All")}),
      Base("Quiet", "QUIET", {Header("d", 0)}),
      Base("^3Never used", "NEVER", {}),
      Base("|14Caf\x82 \xDB", "CAFE", {Posted(Header("e\x1b[2J\r\nx", Unv | 2), -1)}),
  };
  // A base without its header file counts as empty, not as a failure, as long as the message
  // directory itself exists. The failure table holds the other case, where the directory is
  // missing and the exit code is 3.
  bases[2].WriteHeaderFile = false;
  // The tail must not be counted as a header: the list still shows this base's message as 1 of 1.
  bases[3].HeaderTrailingBytes = 325;
  return bases;
}
// Bases where nothing waits get no line, so Quiet and Never used are absent, and the total is 2 +
// 1 = 3. Colour codes are dropped and CP437 letters become UTF-8: 0x82 turns into the two bytes C3
// A9.
const std::string FourBasesOut = "2\tGeneral Chat\n1\tCaf\xC3\xA9 \xE2\x96\x88\ntotal 3\n";
// Tab-separated columns: base, record number, records in the base, date, from, to, subject. The
// number is the place in the file, not among the waiting, hence 1 and 3 of 3. A tab or control
// byte inside a subject becomes one space, so it can't add a column or a line: ESC gives one space
// in the last subject, CR LF two.
const std::string FourBasesList =
    "General Chat\t1\t3\t2021-10-21 13:27\tMara Quill\tAll\ta\n"
    "General Chat\t3\t3\t1970-01-01 00:00\tJ\xC3\xBCrgen Wei\xC3\x9F\tAll\tTab here\n"
    "Caf\xC3\xA9 \xE2\x96\x88\t1\t1\t1969-12-31 23:59\tMara Quill\tAll\te [2J  x\n"
    "total 3\n";

// The counts, or the list.
struct Forms {
  std::string Counts;
  std::string List;
};
const PendingForm EachForm[] = {PendingForm::Counts, PendingForm::List};

TEST_F(PendingFixture, CountsAndListsWhatTheReviewWouldOffer) {
  struct Row {
    const char* name;
    std::function<void(BoardSpec&)> shape;
    bool mapDriveC;  // QUOR_DRIVE_C names the temporary directory
    int exitCode;
    Forms out;
    bool utf8 = true;
  };
  // Shared by the rows that differ just in how the board is stored: generation, path form and
  // letter case must not change a byte of the output.
  const Forms four{FourBasesOut, FourBasesList};
  const Row rows[] = {
      {"before 1.20, host paths", [](BoardSpec&) {}, false, 0, four},
      {"1.20", [](BoardSpec& s) { s.Generation = BoardGeneration::Modern; }, false, 0, four},
      {"DOS paths, lower-case names, inferred",
       [](BoardSpec& s) {
         // No drive variable is set for this row, so C: has to be worked out from the board
         // directory given as the argument.
         s.Generation = BoardGeneration::Modern;
         s.PathForm = StoredPathForm::Dos;
         s.LowerCaseNames = true;
       },
       false, 0, four},
      {"DOS paths, board at the root, QUOR_DRIVE_C",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.DosBoardDir = "C:\\";
       },
       true, 0, four},
      {"ASCII stand-ins where the locale is not UTF-8", [](BoardSpec&) {}, false, 0,
       {"2\tGeneral Chat\n1\tCafe #\ntotal 3\n",
        "General Chat\t1\t3\t2021-10-21 13:27\tMara Quill\tAll\ta\n"
        "General Chat\t3\t3\t1970-01-01 00:00\tJurgen WeiB\tAll\tTab here\n"
        "Cafe #\t1\t1\t1969-12-31 23:59\tMara Quill\tAll\te [2J  x\n"
        "total 3\n"},
       false},
      {"nothing waits",
       [](BoardSpec& s) {
         // A message deleted but not unvalidated doesn't wait. Exit code 1 means that nothing
         // waits; the total is still printed, and standard error stays empty.
         s.Bases = {Base("Quiet", "QUIET", {Header("d", 0), Header("e", Del)})};
       },
       false, 1, {"total 0\n", "total 0\n"}},
      {"no bases, part of a record", [](BoardSpec& s) { s.Bases = {}; s.BaseListTrailingBytes = 100; }, false, 1,
       {"total 0\n", "total 0\n"}},
      {"a stem that would lead out of the message directory",
       [](BoardSpec& s) {
         // The first base is passed over in silence although its header is marked as waiting: no
         // line, no error, and the total counts the second base alone.
         s.Bases = {Base("Out", "../DATA/X", {Header("f", Unv)}), Base("In", "IN", {Header("g", Unv)})};
       },
       false, 0, {"1\tIn\ntotal 1\n", "In\t1\t1\t1970-01-01 00:00\tMara Quill\tAll\tg\ntotal 1\n"}},
  };
  for (const Row& r : rows) {
    TempDir dir;
    BoardSpec layout;
    layout.Bases = FourBases();
    // Applied after the four bases are filled in, so that a row may replace them.
    r.shape(layout);
    BoardPaths board = WriteBoard(dir.Path, layout);
    if (r.mapDriveC) setenv("QUOR_DRIVE_C", dir.Path.c_str(), 1);
    // Taken once the board is written and before the first report, so the comparison below covers
    // both forms and both runs.
    const auto before = EveryFile(dir.Path);
    for (const PendingForm form : EachForm) {
      // The second run in the same process must match the first, so anything the first left
      // behind, in memory or on disk, would show.
      for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(std::string(r.name) + (form == PendingForm::List ? ", the list" : ", the counts") + ", run " +
                     std::to_string(run));
        PendingReport report = ReportPending({board.BoardDir}, {.Form = form, .Utf8 = r.utf8});
        EXPECT_EQ(report.ExitCode, r.exitCode);
        EXPECT_EQ(report.Out, form == PendingForm::List ? r.out.List : r.out.Counts);
        EXPECT_EQ(report.Err, "");
        EXPECT_EQ(EveryFile(dir.Path), before);
      }
    }
    // The next row has its own temporary directory; a mapping left over would still name this one.
    unsetenv("QUOR_DRIVE_C");
  }
}

TEST_F(PendingFixture, FailuresGiveTheReviewsCodeAndNameTheFile) {
  // Exists, but has no MSGS below it. It is declared ahead of the table because the rows hold
  // references to it.
  TempDir missing;
  struct Row {
    const char* name;
    std::function<void(BoardSpec&)> shape;
    std::function<void(const BoardPaths&)> after;  // or null
    int exitCode;
    std::function<std::string(const BoardPaths&)> err;
  };
  const auto none = [](const BoardPaths&) {};
  const Row rows[] = {
      {"RENEGADE.DAT too short", [](BoardSpec& s) { s.ConfigFileBytes = 9470; }, none, 100,
       [](const BoardPaths& b) { return "quor: unable to read " + b.ConfigFile + ": record too short (error 100)\n"; }},
      {"SCHEME.DAT missing", [](BoardSpec& s) { s.WriteScheme = false; }, none, 2,
       [](const BoardPaths& b) { return "quor: unable to read " + b.SchemeFile + ": not found (error 2)\n"; }},
      {"MBASES.DAT missing", [](BoardSpec& s) { s.WriteBaseList = false; }, none, 2,
       [](const BoardPaths& b) { return "quor: unable to read " + b.BaseListFile + ": not found (error 2)\n"; }},
      {"the message directory missing",
       [&](BoardSpec& s) { s.StoredMsgDir = missing.Path + "/MSGS/"; }, none, 3,
       [&](const BoardPaths&) { return "quor: unable to read " + missing.Path + "/MSGS/GENERAL.HDR: directory not found (error 3)\n"; }},
      {"a header file that is a directory", [](BoardSpec&) {},
       [](const BoardPaths& b) {
         // Quiet is the second base, so the first, with two messages waiting, comes before the
         // failure. The empty output checked below means that its count is not printed either.
         std::filesystem::remove(b.HeaderFiles[1]);
         std::filesystem::create_directory(b.HeaderFiles[1]);
       },
       5, [](const BoardPaths& b) { return "quor: unable to read " + b.HeaderFiles[1] + ": is a directory (error 5)\n"; }},
      {"DOS paths, the host path named too",
       [](BoardSpec& s) {
         s.PathForm = StoredPathForm::Dos;
         s.WriteBaseList = false;
       },
       none, 2,
       [](const BoardPaths& b) {
         // With DOS paths the message gives the path as the board stores it, then the host's path
         // in brackets.
         return "quor: unable to read C:\\RG\\DATA\\MBASES.DAT (" + b.BaseListFile + "): not found (error 2)\n";
       }},
      {"a drive not mapped",
       [](BoardSpec& s) {
         // RENEGADE.DAT is still found through the directory given as the argument; the paths
         // stored in it lead to Q:, so the first data file looked for, SCHEME.DAT, is the one that
         // fails.
         s.PathForm = StoredPathForm::Dos;
         s.DosBoardDir = "Q:\\";
       },
       none, 3,
       [](const BoardPaths&) {
         // No host path stands in brackets here, since an unmapped drive has none; the setting
         // that would map it is named instead.
         return "quor: unable to read Q:\\DATA\\SCHEME.DAT: directory not found (error 3); Drive Q: is not mapped: "
                            "set QUOR_DRIVE_Q to its " + std::string(HostWords().HostDirectory) + "\n";
       }},
  };
  for (const Row& r : rows) {
    TempDir dir;
    BoardSpec layout;
    layout.Bases = FourBases();
    r.shape(layout);
    BoardPaths board = WriteBoard(dir.Path, layout);
    r.after(board);
    // Taken after the row's own change to the disk, which would otherwise be held against the
    // report.
    const auto before = EveryFile(dir.Path);
    for (const PendingForm form : EachForm) {
      for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(std::string(r.name) + (form == PendingForm::List ? ", the list" : ", the counts") + ", run " +
                     std::to_string(run));
        PendingReport report = ReportPending({board.BoardDir}, {.Form = form});
        EXPECT_EQ(report.ExitCode, r.exitCode);
        EXPECT_EQ(report.Out, "");
        EXPECT_EQ(report.Err, r.err(board));
        EXPECT_EQ(EveryFile(dir.Path), before);
      }
    }
  }
}

// The board named is the board counted: a QUOR_DRIVE_C naming another
// directory is passed over, with a line on standard error before anything
// else it says; the counts and the exit code are the named board's.
TEST_F(PendingFixture, AStaleDriveSettingIsPassedOverAndSaid) {
  struct Row {
    const char* name;
    bool scheme;
    int exitCode;
    std::string out;
  };
  const Row rows[] = {
      {"the counts", true, 0, FourBasesOut},
      {"a failure after it", false, 2, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir named, other;
    BoardSpec layout;
    layout.PathForm = StoredPathForm::Dos;
    layout.Bases = FourBases();
    layout.WriteScheme = r.scheme;
    BoardPaths board = WriteBoard(named.Path, layout);
    // Counting this board by mistake would give "1", "Elsewhere" and a total of 1 in place of the
    // named board's 3.
    BoardSpec otherLayout;
    otherLayout.PathForm = StoredPathForm::Dos;
    otherLayout.Bases = {Base("Elsewhere", "GENERAL", {Header("x", Unv)})};
    WriteBoard(other.Path, otherLayout);
    // The second row overwrites this value, and TearDown removes it at the end.
    setenv("QUOR_DRIVE_C", other.Path.c_str(), 1);
    PendingReport report = ReportPending({board.BoardDir});
    EXPECT_EQ(report.ExitCode, r.exitCode);
    EXPECT_EQ(report.Out, r.out);
    // The drive is the directory above the board's, because the stored paths put the board in a
    // directory below the root of C:.
    const std::string note =
        "quor: QUOR_DRIVE_C=" + other.Path + " not used: drive C: is " + named.Path + ", where the board named lies\n";
    EXPECT_EQ(report.Err.substr(0, note.size()), note);
    // On success the note is all that standard error holds; on failure the file's error has to
    // follow it, and its full wording is checked in the failure table.
    if (r.scheme) {
      EXPECT_EQ(report.Err, note);
    } else {
      EXPECT_NE(report.Err.find("SCHEME.DAT"), std::string::npos) << report.Err;
    }
  }
}

TEST_F(PendingFixture, UsageFailuresSayWhy) {
  // The second directory stays empty: it exists, so the complaint must be about the missing
  // RENEGADE.DAT and not about the directory.
  TempDir dir, empty;
  BoardPaths board = WriteBoard(dir.Path, BoardSpec{});
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const Row rows[] = {
      {"no directory given", {}, "Give exactly one argument: the board directory (where RENEGADE.DAT is)."},
      {"two", {board.BoardDir, board.BoardDir},
       "Give exactly one argument: the board directory (where RENEGADE.DAT is)."},
      {"a missing directory", {dir.Path + "/nowhere"}, "No such directory: " + dir.Path + "/nowhere"},
      {"a file", {board.ConfigFile}, "Not a directory: " + board.ConfigFile},
      {"no RENEGADE.DAT", {empty.Path}, "No RENEGADE.DAT in " + empty.Path},
      // As the review's usage screen tells it: only a setting helps. On
      // Windows the drive typed is the machine's own: no setting applies.
      {"a DOS path on a drive not mapped", {"Q:\\RG\\"},
       TypedDosPathsAreMapped() ? "No such directory: Q:\\RG\\; Drive Q: is not mapped: set QUOR_DRIVE_Q to its " +
                                      std::string(HostWords().HostDirectory)
                                : std::string("No such directory: Q:\\RG\\")},
  };
  for (const Row& r : rows) {
    for (const PendingForm form : EachForm) {
      SCOPED_TRACE(std::string(r.name) + (form == PendingForm::List ? ", the list" : ", the counts"));
      PendingReport report = ReportPending(r.args, {.Form = form});
      // Usage failures share one code, apart from 0 and 1 for a finished count and from the codes
      // of files that can't be read.
      EXPECT_EQ(report.ExitCode, 255);
      EXPECT_EQ(report.Out, "");
      // The rows hold the bare sentence; the program's name and the line end are added here.
      EXPECT_EQ(report.Err, "quor: " + r.err + "\n");
    }
  }
}

}  // namespace
}  // namespace quor::test
