// The keyboard end to end: quor-KeyEcho on a pseudo-terminal, keys typed as
// terminals send them, the break keys and signals, the terminal closing, the
// idle wait's processor time, and the shell-out on Alt-J.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/BoardWriter.h"
#include "support/PtyScreen.h"

namespace quor::test {
namespace {

PtyHandle StartEcho(std::vector<std::string> args, const PtyOptions& options = {}) {
  args.insert(args.begin(), ToolPath("KeyEcho"));
  auto p = PtyStart(args, options);
  EXPECT_TRUE(PtyWaitForText(*p, "KeyEcho ready"));
  EXPECT_TRUE(PtyWaitForKeyWait(*p));
  return p;
}

// The processor time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses: state is the
  // third field, utime the 14th and stime the 15th.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = -1, stime = -1;
  for (int n = 3; fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

struct Typed {
  const char* name;
  std::string bytes;
  int want;
};

TEST(KeysE2E, KeysArriveAsTheirCodes) {
  struct Terminal {
    const char* term;
    std::vector<Typed> keys;
  };
  // What each terminal sends in the keypad mode that ncurses switches on.
  const std::vector<Terminal> terminals = {
      {"xterm-256color",
       {{"F1", "\x1bOP", 359},
        {"Up", "\x1bOA", 372},
        {"Up in the other cursor mode", "\x1b[A", 372},
        {"F12", "\x1b[24~", 434},
        {"Ctrl-Left", "\x1b[1;5D", 415},
        {"Alt-J as ESC j", "\x1bj", 336},
        {"Alt-J as 8-bit meta", "\xea", 336},
        {"Enter", "\r", 13},
        {"Ctrl-S with flow control off", "\x13", 19},
        {"e acute", "\xc3\xa9", 130},
        {"an unknown sequence", "\x1b[1;9D", 555},
        {"the key after it", "v", 118}}},
      {"linux", {{"F1", "\x1b[[A", 359}, {"Up", "\x1b[A", 372}, {"Home", "\x1b[1~", 371}}},
      {"tmux-256color", {{"F1", "\x1bOP", 359}, {"PgDn", "\x1b[6~", 381}, {"Alt-J", "\x1bj", 336}}},
  };
  for (const auto& t : terminals) {
    SCOPED_TRACE(t.term);
    PtyOptions options;
    options.Term = t.term;
    options.Env = {"COMSPEC=/bin/true"};
    auto p = StartEcho({}, options);
    int count = 0;
    for (const auto& k : t.keys) {
      SCOPED_TRACE(k.name);
      PtySend(*p, k.bytes);
      ++count;
      const std::string shown = "last=" + std::to_string(k.want) + " count=" + std::to_string(count);
      EXPECT_TRUE(PtyWaitForText(*p, shown)) << PtyRowText(*p, 2);
    }
    PtySend(*p, "\x03");
    EXPECT_EQ(PtyWaitExit(*p), 255);
  }
}

TEST(KeysE2E, ALoneEscStandsWithoutAnotherKey) {
  auto p = StartEcho({});
  const auto sent = std::chrono::steady_clock::now();
  PtySend(*p, "\x1b");
  EXPECT_TRUE(PtyWaitForText(*p, "last=27 count=1")) << PtyRowText(*p, 2);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
  // Recorded, not asserted: how long the lone Esc took to stand.
  RecordProperty("lone_esc_ms", static_cast<int>(ms));
  std::printf("lone Esc shown after %lld ms\n", static_cast<long long>(ms));
  PtySend(*p, "\x03");
  EXPECT_EQ(PtyWaitExit(*p), 255);
}

TEST(KeysE2E, AResizeIsNoKey) {
  auto p = StartEcho({});
  // The terminal shrinks (dropping its top lines, as the cursor waits on
  // row 22) and grows again while a key is awaited: no key comes of it, and
  // the screen is whole again.
  PtyResize(*p, 20, 80);
  ASSERT_TRUE(PtyWaitForKeyWait(*p));
  PtyResize(*p, 25, 80);
  ASSERT_TRUE(PtyWaitForKeyWait(*p, RowHolds(1, "KeyEcho ready")));
  EXPECT_NE(PtyRowText(*p, 1).find("KeyEcho ready"), std::string::npos) << PtyRowText(*p, 1);
  PtySend(*p, "v");
  EXPECT_TRUE(PtyWaitForText(*p, "last=118 count=1")) << PtyRowText(*p, 2);
  PtySend(*p, "\x03");
  EXPECT_EQ(PtyWaitExit(*p), 255);
}

TEST(KeysE2E, TheBreakKeysAndSignalsEndAKeyWait) {
  struct Case {
    const char* name;
    const char* typed;  // nullptr: a signal
    int signal;
  };
  const Case cases[] = {
      {"Ctrl-C", "\x03", 0},
      {"Ctrl-backslash", "\x1c", 0},
      {"SIGTERM", nullptr, SIGTERM},
      {"SIGINT", nullptr, SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = StartEcho({"--hide"});
    if (c.typed != nullptr) {
      PtySend(*p, c.typed);
    } else {
      kill(PtyPid(*p), c.signal);
    }
    EXPECT_EQ(PtyWaitExit(*p), 255);
    // "^C" where the cursor waited (column 5, row 22), then a new line.
    EXPECT_EQ(PtyRowText(*p, 22).substr(0, 7), "    ^C ") << PtyRowText(*p, 22);
    EXPECT_EQ(PtyCursorRow(*p), 23);
    EXPECT_EQ(PtyCursorCol(*p), 1);
  }
}

TEST(KeysE2E, ClosingTheTerminalEndsTheProgram) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"the hang-up signal", {}},
      {"the terminal's own report alone", {"--ignore-hangup-signal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = StartEcho(c.args);
    PtyHangUp(*p);
    EXPECT_EQ(PtyWaitExit(*p), 255);
  }
}

TEST(KeysE2E, WaitingForAKeyUsesNoProcessorTime) {
  auto p = StartEcho({});
  const pid_t pid = PtyPid(*p);
  const long before = CpuTicks(pid);
  ASSERT_GE(before, 0);
  // Two seconds with nothing typed and nothing drawn.
  EXPECT_TRUE(PtyStaysInKeyWait(*p, 2000));
  const long after = CpuTicks(pid);
  const long ticks = after - before;
  std::printf("processor time while waiting 2 s: %ld ticks of %ld a second\n", ticks, sysconf(_SC_CLK_TCK));
  // A loop that polls spends every tick of the two seconds.
  EXPECT_LE(ticks, 5);
  PtySend(*p, "\x03");
  EXPECT_EQ(PtyWaitExit(*p), 255);
}

TEST(KeysE2E, AltJShellsOutAndComesBackToTheSameScreen) {
  char pattern[] = "/tmp/quor-keys-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path script = dir / "interpreter.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf 'child-running'\nread line\nexit 0\n";
  }
  chmod(script.c_str(), 0755);

  for (bool hidden : {true, false}) {
    SCOPED_TRACE(hidden ? "cursor hidden" : "cursor shown");
    PtyOptions options;
    options.Env = {"COMSPEC=" + script.string()};
    auto p = StartEcho(hidden ? std::vector<std::string>{"--hide"} : std::vector<std::string>{}, options);
    const std::vector<VtCell> before = PtyCells(*p);
    ASSERT_EQ(PtyCursorVisible(*p), !hidden);
    const int cursorCol = PtyCursorCol(*p), cursorRow = PtyCursorRow(*p);

    PtySend(*p, "\x1bj");
    ASSERT_TRUE(PtyWaitForText(*p, "child-running")) << PtyRowText(*p, 7);
    EXPECT_EQ(PtyRowText(*p, 1), std::string(80, ' '));
    EXPECT_EQ(PtyRowText(*p, 3), "Shelled to the operating system." + std::string(48, ' '));
    EXPECT_EQ(PtyRowText(*p, 4), "Type in exit to return to the program." + std::string(42, ' '));
    EXPECT_EQ(PtyRowText(*p, 7).substr(0, 13), "child-running");
    // The child's screen is the terminal's own: its default colours, the
    // prompt's bright attributes as bold.
    for (const auto& [col, row] : std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {1, 4}, {60, 4}, {40, 20}}) {
      SCOPED_TRACE("column " + std::to_string(col) + " row " + std::to_string(row));
      EXPECT_EQ(PtyCell(*p, col, row).Fg, -1);
      EXPECT_EQ(PtyCell(*p, col, row).Bg, -1);
    }
    EXPECT_TRUE(PtyCell(*p, 1, 3).Bold);
    EXPECT_EQ(PtyRowText(*p, 10), std::string(80, ' '));
    EXPECT_TRUE(PtyCursorVisible(*p));

    PtySend(*p, "\r");
    ASSERT_TRUE(PtyWaitForText(*p, "last=336 count=1")) << PtyRowText(*p, 2);
    ASSERT_TRUE(PtyWaitForKeyWait(*p));
    const std::vector<VtCell> after = PtyCells(*p);
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      if (i / 80 == 1) continue;  // row 2 shows the key
      if (before[i] != after[i]) ++differing;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(PtyCursorVisible(*p), !hidden);
    EXPECT_EQ(PtyCursorCol(*p), cursorCol);
    EXPECT_EQ(PtyCursorRow(*p), cursorRow);

    PtySend(*p, "\x03");
    EXPECT_EQ(PtyWaitExit(*p), 255);
  }
  std::filesystem::remove_all(dir);
}

TEST(KeysE2E, AnInterpreterThatKeepsTheTerminalLeavesItToTheProgram) {
  // An interactive shell with job control makes its own process group the
  // terminal's foreground; killed (or exec'd into a program that ends), it
  // never hands the terminal back. Keys and the break key would then reach
  // nobody.
  TempDir temp;  // removed however the test ends
  const std::filesystem::path dir = temp.Path;
  const std::filesystem::path script = dir / "interpreter.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nexec bash --norc --noprofile -i -c 'printf child-running; read line; kill -9 $$'\n";
  }
  chmod(script.c_str(), 0755);

  PtyOptions options;
  options.Env = {"COMSPEC=" + script.string()};
  auto p = StartEcho({}, options);
  PtySend(*p, "\x1bj");
  ASSERT_TRUE(PtyWaitForText(*p, "child-running"));
  PtySend(*p, "\r");
  ASSERT_TRUE(PtyWaitForText(*p, "last=336 count=1")) << PtyRowText(*p, 2);
  PtySend(*p, "a");
  EXPECT_TRUE(PtyWaitForText(*p, "last=97 count=2")) << PtyRowText(*p, 2);
  PtySend(*p, "\x03");
  EXPECT_EQ(PtyWaitExit(*p), 255);
}

TEST(KeysE2E, KeysThatCameWithAltJAreNotTheProgramsAfterTheShell) {
  // Typed quickly, or over a slow link, "v" and Enter arrive in one read
  // with Alt-J. They were typed for the interpreter: after it ends, the
  // menu must not toggle a flag with them.
  TempDir temp;  // removed however the test ends
  const std::filesystem::path dir = temp.Path;
  const std::filesystem::path script = dir / "interpreter.sh";
  const std::filesystem::path log = dir / "keys.log";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf 'child-running'\nread line\nexit 0\n";
  }
  chmod(script.c_str(), 0755);

  PtyOptions options;
  options.Env = {"COMSPEC=" + script.string()};
  auto p = StartEcho({"--log", log.string()}, options);
  PtySend(*p, "\x1bjv\r");
  ASSERT_TRUE(PtyWaitForText(*p, "child-running"));
  // Ends the interpreter's read; should the two keys have reached the
  // interpreter after all, this Enter is the program's.
  PtySend(*p, "\r");
  ASSERT_TRUE(PtyWaitForText(*p, "count=")) << PtyRowText(*p, 2);
  PtySend(*p, "a");
  ASSERT_TRUE(PtyWaitForText(*p, "last=97")) << PtyRowText(*p, 2);
  PtySend(*p, "\x03");
  EXPECT_EQ(PtyWaitExit(*p), 255);

  std::ifstream in(log);
  std::vector<int> keys;
  for (int key; in >> key;) keys.push_back(key);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), 336);
  EXPECT_EQ(keys.back(), 97);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 118), 0);
}

}  // namespace
}  // namespace quor::test
