// The Windows build end to end: quor.exe under wine, its console read and
// typed by the console harness, its board written and checked from Linux,
// and a Linux process as the board's other node on the same locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"
#include "support/ReviewFixturesLinux.h"
#include "windows/WineHarness.h"

namespace quor::test {
namespace {

constexpr size_t StatusByte = 257;
constexpr uint8_t Unv = 0x04;

// Without the Windows build there is nothing to run: skipped with the
// reason, or failed under CI, before any test's body starts.
struct WindowsE2E : testing::Test {
  void SetUp() override {
    const testing::AssertionResult present = WindowsBuildPresent();
    if (present) return;
    if (std::getenv("CI") != nullptr) FAIL() << present.message();
    GTEST_SKIP() << present.message();
  }
};

// One base of two messages, the first waiting: stored as a DOS board keeps
// its paths (C:\RG\...), the drive found from where the board lies.
BoardSpec OneWaiting() {
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  layout.Bases = {Base("|10Ge|12neral", "GENERAL", {Header("Hello there", Unv), Header("Old news", 0)})};
  layout.Bases[0].Headers[0].Lines = {"|12Red |14yellow|07 and grey", "Second line ^3cyan"};
  return layout;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The bytes that differ between two versions of a file.
std::vector<size_t> ChangedOffsets(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    if (i >= before.size() || i >= after.size() || before[i] != after[i]) changed.push_back(i);
  }
  return changed;
}

std::string Start(const ReviewRun& run) {
  return "start " + QuorExe() + " " + WinePath(run.Paths.BoardDir);
}

bool FileThere(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// A screen the Linux build shows on a terminal, beside the same screen of
// quor.exe on the console: glyphs and attributes cell for cell.
struct ScreenCase {
  const char* name;
  std::string keys;   // typed at the first offer ("" for none)
  std::string shows;  // what the screen shows once they took effect
};

TEST_F(WindowsE2E, ScreensAreTheLinuxBuildsCellForCell) {
  const std::vector<ScreenCase> cases = {
      {"the first offer", "", "Select your choice"},
      {"the first page of a coloured text", "s", "Second line"},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReviewRun linux;
    ASSERT_TRUE(StartReview(linux, OneWaiting(), "Hello there"));
    if (!c.keys.empty()) {
      PtySend(*linux.Quor, c.keys);
      ASSERT_TRUE(PtyWaitForKeyWait(*linux.Quor, [&](PtyProcess& q) { return PtyShows(q, c.shows); }));
    }
    const ConsoleScreen want = FromTerminal(*linux.Quor, 25, 80);

    ReviewRun windows;
    WriteReviewBoard(windows, OneWaiting());
    HarnessRun wine;
    const std::string dump = windows.Dir.Path + "/screen.dump";
    std::vector<std::string> script = {Start(windows), "wait 0 Select your choice"};
    if (!c.keys.empty()) script.push_back("keys " + c.keys);
    script.insert(script.end(), {"wait 0 " + c.shows, "dump " + WinePath(dump), "keys Ctrl-Break", "exit 255"});
    ASSERT_TRUE(StartHarness(wine, script));
    ASSERT_TRUE(HarnessOk(wine));
    EXPECT_EQ(ScreenDifferences(want, ReadDump(dump)), "");
  }
}

// NO_COLOR: the first offer in the monochrome rendering, grey, white and
// reverse only, its boxes and fields still told apart.
TEST_F(WindowsE2E, NoColourShowsGreyWhiteAndReverseOnly) {
  ReviewRun run;
  WriteReviewBoard(run, OneWaiting());
  HarnessRun wine;
  const std::string dump = run.Dir.Path + "/screen.dump";
  ASSERT_TRUE(StartHarness(wine, {"env NO_COLOR=1", Start(run), "wait 0 Select your choice", "dump " + WinePath(dump),
                                  "keys Ctrl-Break", "exit 255"}));
  ASSERT_TRUE(HarnessOk(wine));
  const ConsoleScreen screen = ReadDump(dump);
  ASSERT_FALSE(screen.Cells.empty());
  std::set<uint8_t> attrs;
  for (const ConsoleCell& cell : screen.Cells) attrs.insert(cell.Attr);
  for (uint8_t attr : attrs) {
    EXPECT_TRUE(attr == 0x07 || attr == 0x0F || attr == 0x70 || attr == 0x78) << "attribute " << int(attr);
  }
  EXPECT_TRUE(attrs.count(0x70) + attrs.count(0x78) > 0) << "the menu's box stands out in reverse";
  EXPECT_TRUE(attrs.count(0x0F) > 0) << "bright text stays bright";
}

// V then C clears the UNV bit of the offered header's status byte and
// changes no other byte of the file.
TEST_F(WindowsE2E, ValidateAndContinueChangeTheStatusByteOnly) {
  ReviewRun run;
  WriteReviewBoard(run, OneWaiting());
  HarnessRun wine;
  ASSERT_TRUE(StartHarness(wine, {Start(run), "wait 0 Select your choice", "keys v", "keys c",
                                  "wait 10 Offered 1, validated 1, deleted 0.", "exit 0"}));
  ASSERT_TRUE(HarnessOk(wine));
  const std::vector<uint8_t> after = Bytes(run.Paths.HeaderFiles[0]);
  ASSERT_EQ(ChangedOffsets(run.Before, after), std::vector<size_t>{StatusByte});
  EXPECT_EQ(after[StatusByte], run.Before[StatusByte] & ~Unv);
}

// Keys the console gives at once: Esc leaves the pager with no wait for a
// sequence; Alt-J (with either Alt) runs COMSPEC and the very screen comes
// back; the break keys end the run with the header as it was.
struct KeysCase {
  const char* name;
  std::vector<std::string> steps;  // after the first offer
  int exitCode;
};

TEST_F(WindowsE2E, KeysActAsOnThePc) {
  const std::vector<KeysCase> cases = {
      {"Esc leaves the text", {"keys s", "wait 0 Second line", "keys Esc", "wait 0 Select your choice", "keys q"}, 0},
      {"Alt-J, left Alt",
       {"dump SCREEN1", "keys Alt-J", "wait 3 Shelled to the operating system.", "text echo shell ran>RAN",
        "text exit", "wait 0 Select your choice", "dump SCREEN2", "keys q"},
       0},
      {"Alt-J, right Alt",
       {"keys RightAlt-J", "wait 3 Shelled to the operating system.", "text exit", "wait 0 Select your choice", "keys q"},
       0},
      {"Ctrl-C typed", {"keys v", "keys Ctrl-C"}, 255},
      {"Ctrl-Break", {"keys v", "keys Ctrl-Break"}, 255},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReviewRun run;
    WriteReviewBoard(run, OneWaiting());
    const std::string screen1 = run.Dir.Path + "/screen1", screen2 = run.Dir.Path + "/screen2";
    const std::string ran = run.Dir.Path + "/ran.txt";
    std::vector<std::string> script = {"env COMSPEC=C:\\windows\\system32\\cmd.exe", Start(run),
                                       "wait 0 Select your choice"};
    for (std::string step : c.steps) {
      for (auto [name, path] : {std::pair{"SCREEN1", screen1}, {"SCREEN2", screen2}, {"RAN", ran}}) {
        if (const size_t at = step.find(name); at != std::string::npos) step.replace(at, std::string(name).size(), WinePath(path));
      }
      script.push_back(step);
    }
    script.push_back("exit " + std::to_string(c.exitCode));
    HarnessRun wine;
    ASSERT_TRUE(StartHarness(wine, script));
    ASSERT_TRUE(HarnessOk(wine));
    if (c.exitCode == 255) {
      EXPECT_EQ(Bytes(run.Paths.HeaderFiles[0]), run.Before);
    }
    if (FileThere(screen1)) {
      EXPECT_TRUE(FileThere(ran)) << "COMSPEC was not run";
      EXPECT_EQ(ScreenDifferences(ReadDump(screen1), ReadDump(screen2)), "");
    }
  }
}

// Made smaller than 80x24, the console shows one line saying so and keys
// are dropped; made large enough again, the screen is back as it was.
TEST_F(WindowsE2E, AConsoleTooSmallShowsTheNoticeAndDropsKeys) {
  ReviewRun run;
  WriteReviewBoard(run, OneWaiting());
  HarnessRun wine;
  ASSERT_TRUE(StartHarness(wine, {Start(run), "wait 0 Select your choice", "resize 70 20",
                                  "wait 10 Quor needs at least 80x24; this terminal is now 70x20", "keys v", "wait-read",
                                  "resize 80 25", "wait 0 Select your choice", "keys q",
                                  "wait 10 Offered 1, validated 0, deleted 0.", "exit 0"}));
  EXPECT_TRUE(HarnessOk(wine));
  EXPECT_EQ(Bytes(run.Paths.HeaderFiles[0]), run.Before);
}

// A Linux process holding a lock on the header (an open-file-description
// lock, as dosemu2 passes the board's; a classic record lock, as DOSBox-X
// does) makes quor.exe wait, saying so on row 8, and skip it after its wait.
TEST_F(WindowsE2E, ALinuxNodesLockMakesTheOfferWaitThenSkip) {
  // Both kinds at once: each run waits out its ten seconds.
  struct Run {
    const char* kind;
    ReviewRun board;
    Peer peer;
    HarnessRun wine;
  };
  Run runs[] = {{"ofd", {}, {}, {}}, {"classic", {}, {}, {}}};
  for (Run& r : runs) {
    WriteReviewBoard(r.board, OneWaiting());
    ASSERT_TRUE(HoldLock(r.peer, {"lock", r.board.Paths.HeaderFiles[0], "0", "-1", r.kind}));
    ASSERT_TRUE(StartHarness(r.wine, {Start(r.board), "wait 8 Message 1 is locked by another program: waiting",
                                      "wait 11 Skipped 1 locked by another program.", "exit 0"}));
  }
  for (Run& r : runs) {
    SCOPED_TRACE(r.kind);
    EXPECT_TRUE(HarnessOk(r.wine));
    r.peer.LetGo();
    EXPECT_EQ(r.peer.Line(), "held " + std::to_string(r.board.Before[StatusByte]));
    EXPECT_EQ(Bytes(r.board.Paths.HeaderFiles[0]), r.board.Before);
  }
}

int RunHoldLock(const std::vector<std::string>& args) {
  return RunTool("HoldLock", args);
}

// quor.exe holds its lock on the header's 326 bytes while it writes: a
// Linux node's attempt at them then fails, of either kind, and succeeds
// once the write is done. The harness stops quor.exe at its sync.
TEST_F(WindowsE2E, ItsWriteLockKeepsALinuxNodeOut) {
  ReviewRun run;
  WriteReviewBoard(run, OneWaiting());
  const std::string held = run.Dir.Path + "/held", tried = run.Dir.Path + "/tried";
  HarnessRun wine;
  ASSERT_TRUE(StartHarness(wine, {"flush-hold " + WinePath(held) + " " + WinePath(tried), Start(run),
                                  "wait 0 Select your choice", "keys v", "keys c",
                                  "wait 10 Offered 1, validated 1, deleted 0.", "exit 0"}));
  ASSERT_TRUE(WaitDraining(wine, [&] { return FileThere(held); })) << HarnessOk(wine).message();
  const std::string file = run.Paths.HeaderFiles[0];
  EXPECT_EQ(RunHoldLock({"ofd", "try", file, "0", "326"}), 1);
  EXPECT_EQ(RunHoldLock({"posix", "try", file, "0", "326"}), 1);
  EXPECT_EQ(RunHoldLock({"ofd", "try", file, "326", "326"}), 0) << "the next header is not locked";
  std::ofstream(tried).put('\n');
  EXPECT_TRUE(HarnessOk(wine));
  EXPECT_EQ(RunHoldLock({"ofd", "try", file, "0", "326"}), 0);
  EXPECT_EQ(Bytes(file)[StatusByte], run.Before[StatusByte] & ~Unv);
}

constexpr uint8_t Del = 0x01;

// Three messages, the first deleted: a pack drops it and moves the other
// two, with new text positions. The menu waits on the second.
BoardSpec BaseToPack() {
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  layout.Bases = {Base("One", "ONE", {Header("Gone", Del), Header("Mine", Unv), Header("Theirs", Unv)})};
  return layout;
}

// The board's pack done by a Windows program while quor.exe's menu waits,
// in each way a Windows host puts its copies in place: the old file erased
// (its name stays while any handle is open) or replaced (refused while one
// is open). The decision lands on the message in the file now at the path.
TEST_F(WindowsE2E, APackWhileTheMenuWaitsTakesTheDecision) {
  for (const char* how : {"rename", "delete", "replace"}) {
    SCOPED_TRACE(how);
    ReviewRun run;
    WriteReviewBoard(run, BaseToPack());
    const std::string menu = run.Dir.Path + "/menu", packed = run.Dir.Path + "/packed";
    HarnessRun wine;
    ASSERT_TRUE(StartHarness(wine, {Start(run), "wait 0 Select your choice", "touch " + WinePath(menu),
                                    "wait-file " + WinePath(packed), "keys d", "keys c",
                                    "wait 8 Message 2 changed on the board meanwhile: decision applied to message 1",
                                    "wait 0 Theirs", "keys c", "wait 10 Offered 2, validated 0, deleted 1.",
                                    "exit 0"}));
    ASSERT_TRUE(WaitDraining(wine, [&] { return FileThere(menu); })) << HarnessOk(wine).message();
    Peer pack;
    ASSERT_TRUE(
        StartWinePeer(pack, {"pack", WinePath(run.Paths.HeaderFiles[0]), WinePath(run.Paths.TextFiles[0]), how}));
    EXPECT_EQ(pack.Line(), "packed");
    EXPECT_EQ(pack.Wait(), 0);
    const std::vector<uint8_t> afterPack = Bytes(run.Paths.HeaderFiles[0]);
    const std::vector<uint8_t> texts = Bytes(run.Paths.TextFiles[0]);
    ASSERT_EQ(afterPack.size(), 2 * HeaderBytes) << "the pack kept two messages";
    std::ofstream(packed).put('\n');
    EXPECT_TRUE(HarnessOk(wine));
    std::vector<uint8_t> decided = afterPack;
    decided[StatusByte] = Unv | Del;
    EXPECT_EQ(Bytes(run.Paths.HeaderFiles[0]), decided);
    EXPECT_EQ(Bytes(run.Paths.TextFiles[0]), texts);
  }
}

// Another program opens the header file sharing nothing while the menu
// waits: it can, since quor.exe holds no handle then. The decision made
// meanwhile waits for it, saying so on row 8, and lands once it lets go; a
// program that holds on past the wait is told, with nothing written.
TEST_F(WindowsE2E, AnExclusiveOpenWhileTheMenuWaitsIsWaitedFor) {
  struct Run {
    const char* name;
    bool letGo;  // within the wait
    std::vector<std::string> end;
    ReviewRun board;
    Peer peer;
    HarnessRun wine;
    std::string menu, waiting;
  };
  Run runs[] = {
      {"let go within the wait", true, {"wait 10 Offered 1, validated 1, deleted 0.", "exit 0"}, {}, {}, {}, {}, {}},
      {"held past the wait",
       false,
       {"wait 6 Error number: 32", "wait 7 in use by another program", "wait 10 Offered 1, validated 0, deleted 0.",
        "exit 32"},
       {}, {}, {}, {}, {}},
  };
  // Both at once: the second waits out its ten seconds.
  for (Run& r : runs) {
    WriteReviewBoard(r.board, OneWaiting());
    r.menu = r.board.Dir.Path + "/menu";
    r.waiting = r.board.Dir.Path + "/waiting";
    std::vector<std::string> script = {Start(r.board), "wait 0 Select your choice", "touch " + WinePath(r.menu),
                                       "wait-file " + WinePath(r.board.Dir.Path + "/opened"), "keys v", "keys c",
                                       "wait 8 Message 1 is locked by another program: waiting",
                                       "touch " + WinePath(r.waiting)};
    script.insert(script.end(), r.end.begin(), r.end.end());
    ASSERT_TRUE(StartHarness(r.wine, script));
  }
  for (Run& r : runs) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(WaitDraining(r.wine, [&] { return FileThere(r.menu); })) << HarnessOk(r.wine).message();
    ASSERT_TRUE(StartWinePeer(r.peer, {"exclusive", WinePath(r.board.Paths.HeaderFiles[0])}));
    ASSERT_EQ(r.peer.Line(), "opened");
    std::ofstream(r.board.Dir.Path + "/opened").put('\n');
  }
  for (Run& r : runs) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(WaitDraining(r.wine, [&] { return FileThere(r.waiting); })) << HarnessOk(r.wine).message();
    EXPECT_EQ(Bytes(r.board.Paths.HeaderFiles[0]), r.board.Before) << "nothing written while it is held";
    if (r.letGo) {
      r.peer.LetGo();
      EXPECT_EQ(r.peer.Line(), "closed");
    }
  }
  for (Run& r : runs) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(HarnessOk(r.wine));
    r.peer.LetGo();
    EXPECT_EQ(r.peer.Wait(), 0);
    std::vector<uint8_t> decided = r.board.Before;
    if (r.letGo) decided[StatusByte] &= ~Unv;
    EXPECT_EQ(Bytes(r.board.Paths.HeaderFiles[0]), decided);
  }
}

// A list of many bases is watched, not looked at before each: a base
// inserted before the current one by another node, while the menu waits,
// is the next one offered.
TEST_F(WindowsE2E, ALongBaseListWrittenAgainIsFollowed) {
  BoardSpec layout;
  layout.PathForm = StoredPathForm::Dos;
  layout.Bases = {Base("One", "ONE", {Header("In One", Unv)}), Base("Two", "TWO", {Header("In Two", Unv)})};
  for (int i = 0; i < 64; ++i) {
    BaseSpec never = Base("Never " + std::to_string(i), "N" + std::to_string(i), {});
    never.WriteHeaderFile = false;
    never.WriteTextFile = false;
    layout.Bases.push_back(never);
  }
  ReviewRun run;
  WriteReviewBoard(run, layout);
  const auto waiting = MakeHeader(Header("In New", Unv));
  ASSERT_TRUE(WriteFileBytes(run.Paths.MsgDir + "NEW.HDR", waiting.data(), waiting.size()));
  const std::string menu = run.Dir.Path + "/menu", changed = run.Dir.Path + "/changed";
  HarnessRun wine;
  ASSERT_TRUE(StartHarness(wine, {Start(run), "wait 0 In One", "wait 0 Select your choice", "touch " + WinePath(menu),
                                  "wait-file " + WinePath(changed), "keys c", "wait 0 In New", "keys c",
                                  "wait 0 In Two", "keys c", "wait 10 Offered 3, validated 0, deleted 0.", "exit 0"}));
  ASSERT_TRUE(WaitDraining(wine, [&] { return FileThere(menu); })) << HarnessOk(wine).message();
  EXPECT_EQ(RunTool("BoardPeer", {"bases", run.Paths.BaseListFile, "insert", "0", "New", "NEW"}), 0);
  std::ofstream(changed).put('\n');
  EXPECT_TRUE(HarnessOk(wine));
}

// What a script reads: --pending, --list, --help and --version written whole
// to a pipe and to a file, with no console at all.
struct OutputCase {
  const char* name;
  std::vector<std::string> args;  // BOARD: the board directory
  std::string starts;             // what the output begins with
  int exitCode;
};

// `outFile` empty: standard output is a pipe, read to its end, or closed
// at once when `closedPipe`; else that file.
std::string RunWine(const std::vector<std::string>& args, const std::string& outFile, int& exitCode,
                    bool closedPipe = false, std::string* errors = nullptr) {
  std::vector<std::string> all = {"wine", WindowsBuildDir() + "/quor.exe"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (outFile.empty() && pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int err[2] = {-1, -1};
  if (errors != nullptr && pipe(err) != 0) return {};
  if (closedPipe) close(out[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (errors != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
  }
  if (outFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (!closedPipe) posix_spawn_file_actions_addclose(&actions, out[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "wine", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::string text;
  char buffer[4096];
  ssize_t n;
  if (outFile.empty()) {
    close(out[1]);
    if (!closedPipe) {
      while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
      close(out[0]);
    }
  }
  if (errors != nullptr) {
    close(err[1]);
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) errors->append(buffer, static_cast<size_t>(n));
    close(err[0]);
  }
  int status = 0;
  exitCode = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!outFile.empty()) {
    std::ifstream file(outFile, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return text;
}

TEST_F(WindowsE2E, OptionsWriteToAPipeAndAFile) {
  ReviewRun run;
  WriteReviewBoard(run, OneWaiting());
  const std::vector<OutputCase> cases = {
      // Lines end as Windows tools end them.
      {"--version", {"--version"}, "Quor 1.01\r\n", 0},
      {"--help", {"--help"}, "Usage: quor [--pending | --list | --log[=FILE]] BOARDDIR\r\n", 0},
      {"--pending", {"--pending", "BOARD"}, "1\tGeneral\r\ntotal 1\r\n", 0},
      {"--list", {"--list", "BOARD"}, "General\t1\t2\t1970-01-01 00:00\tMara Quill\tAll\tHello there\r\ntotal 1\r\n", 0},
  };
  for (const OutputCase& c : cases) {
    for (const bool toFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (toFile ? " to a file" : " to a pipe"));
      std::vector<std::string> args = c.args;
      for (std::string& a : args) {
        if (a == "BOARD") a = WinePath(run.Paths.BoardDir);
      }
      int code = -1;
      const std::string out = RunWine(args, toFile ? run.Dir.Path + "/out.txt" : "", code);
      EXPECT_EQ(code, c.exitCode);
      EXPECT_EQ(out.substr(0, c.starts.size()), c.starts) << out;
      if (c.args[0] == "--pending" || c.args[0] == "--list") {
        EXPECT_EQ(out, c.starts);
      }
    }
    // Its reader gone, as in `| head -1`: a quiet end with the shell's code
    // for a closed pipe, as on Linux.
    SCOPED_TRACE(std::string(c.name) + " to a closed pipe");
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "BOARD") a = WinePath(run.Paths.BoardDir);
    }
    int code = -1;
    std::string errors;
    RunWine(args, "", code, true, &errors);
    EXPECT_EQ(code, 141);
    // The wine launcher may say things of its own; Quor says nothing.
    EXPECT_EQ(errors.find("quor:"), std::string::npos) << errors;
  }
}

// A base's name outside ASCII in what `type` shows: with no console, the
// OEM code page (437 under wine, as on a US or Western Windows); UTF-8
// after a byte-order mark where QUOR_UTF8 asks, to a pipe or a file.
TEST_F(WindowsE2E, PendingWritesTheCodePageOrUtf8Asked) {
  ReviewRun run;
  BoardSpec layout = OneWaiting();
  layout.Bases[0].Name = "Caf\x82 \xDB";
  WriteReviewBoard(run, layout);
  struct Case {
    const char* name;
    const char* utf8;  // QUOR_UTF8, or null
    std::string out;
  };
  const Case cases[] = {
      {"the OEM code page", nullptr, "1\tCaf\x82 \xDB\r\ntotal 1\r\n"},
      {"UTF-8 asked", "1", "\xEF\xBB\xBF" "1\tCaf\xC3\xA9 \xE2\x96\x88\r\ntotal 1\r\n"},
      {"QUOR_UTF8 empty", "", "1\tCaf\x82 \xDB\r\ntotal 1\r\n"},
  };
  for (const Case& c : cases) {
    for (const bool toFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (toFile ? ", to a file" : ", to a pipe"));
      if (c.utf8 != nullptr) setenv("QUOR_UTF8", c.utf8, 1);
      int code = -1;
      const std::string out = RunWine({"--pending", WinePath(run.Paths.BoardDir)}, toFile ? run.Dir.Path + "/out.txt" : "", code);
      unsetenv("QUOR_UTF8");
      EXPECT_EQ(code, 0);
      EXPECT_EQ(out, c.out);
    }
  }
}

}  // namespace
}  // namespace quor::test
