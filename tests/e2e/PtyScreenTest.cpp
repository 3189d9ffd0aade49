// The pseudo-terminal harness itself, on small shell programs whose output
// is known byte for byte.
#include "support/PtyScreen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace quor::test {
namespace {

PtyHandle Shell(const std::string& script, const PtyOptions& options = {}) {
  return PtyStart({"/bin/sh", "-c", script}, options);
}

TEST(PtyScreen, ColoursAttributesAndCursorReadBack) {
  // Red "R", red on blue "B", then bright yellow blinking "K" on row 2,
  // underline, reverse and bold, and the cursor hidden at column 5 of row 3.
  auto p = Shell(
      "printf '\\033[31mR\\033[44mB\\033[0m\\r\\n\\033[93;5mK\\033[0;4mU\\033[0;7mV\\033[0;1mW"
      "\\033[0m\\033[3;5H\\033[?25l'");
  ASSERT_EQ(PtyWaitExit(*p), 0);

  struct Row {
    const char* name;
    int col, row;
    char32_t ch;
    int fg, bg;
    bool bold, blink, underline, reverse;
  };
  const Row rows[] = {
      {"red", 1, 1, U'R', 1, -1, false, false, false, false},
      {"red on blue", 2, 1, U'B', 1, 4, false, false, false, false},
      {"bright blink", 1, 2, U'K', 11, -1, false, true, false, false},
      {"underline", 2, 2, U'U', -1, -1, false, false, true, false},
      {"reverse", 3, 2, U'V', -1, -1, false, false, false, true},
      {"bold", 4, 2, U'W', -1, -1, true, false, false, false},
      {"erased", 10, 1, 0, -1, -1, false, false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    VtCell c = PtyCell(*p, r.col, r.row);
    EXPECT_EQ(c.Ch, r.ch);
    EXPECT_EQ(c.Fg, r.fg);
    EXPECT_EQ(c.Bg, r.bg);
    EXPECT_EQ(c.Bold, r.bold);
    EXPECT_EQ(c.Blink, r.blink);
    EXPECT_EQ(c.Underline, r.underline);
    EXPECT_EQ(c.Reverse, r.reverse);
  }
  EXPECT_FALSE(PtyCursorVisible(*p));
  EXPECT_EQ(PtyCursorCol(*p), 5);
  EXPECT_EQ(PtyCursorRow(*p), 3);
  EXPECT_EQ(PtyRowText(*p, 2).substr(0, 5), "KUVW ");
}

TEST(PtyScreen, Utf8GlyphsAndEnvironment) {
  PtyOptions options;
  options.Rows = 30;
  options.Cols = 100;
  options.Term = "vt100";
  options.Env = {"QUOR_PTY_PROBE=yes"};
  auto p = Shell("printf '\\342\\224\\214\\342\\224\\200 %s %s %s %s' \"$LANG\" \"$TERM\" \"$QUOR_PTY_PROBE\" "
                 "\"$(stty size)\"",
                 options);
  ASSERT_EQ(PtyWaitExit(*p), 0);
  EXPECT_EQ(PtyCell(*p, 1, 1).Ch, U'┌');
  EXPECT_EQ(PtyCell(*p, 2, 1).Ch, U'─');
  EXPECT_NE(PtyRowText(*p, 1).find("┌─ C.UTF-8 vt100 yes 30 100"), std::string::npos) << PtyRowText(*p, 1);
}

TEST(PtyScreen, UnsetVariablesAreGone) {
  // One inherited from the test's own environment, one asked for and removed.
  setenv("QUOR_PTY_INHERITED", "1", 1);
  PtyOptions options;
  options.Env = {"QUOR_PTY_GONE=1"};
  options.Unset = {"QUOR_PTY_INHERITED", "QUOR_PTY_GONE"};
  auto p = Shell("printf '[%s %s]' \"${QUOR_PTY_INHERITED-unset}\" \"${QUOR_PTY_GONE-unset}\"", options);
  ASSERT_EQ(PtyWaitExit(*p), 0);
  EXPECT_TRUE(PtyWaitForText(*p, "[unset unset]", 1000)) << PtyRowText(*p, 1);
  unsetenv("QUOR_PTY_INHERITED");
}

TEST(PtyScreen, QueriesAreAnswered) {
  // The emulator's reply to a cursor position report reaches the child.
  auto p = Shell(
      "stty -icanon -echo min 1; printf '\\033[6n'; r=$(dd bs=1 count=6 2>/dev/null); "
      "printf 'got:%s' \"${r#?}\"");
  EXPECT_TRUE(PtyWaitForText(*p, "got:[1;1R")) << PtyRowText(*p, 1);
  EXPECT_EQ(PtyWaitExit(*p), 0);
}

TEST(PtyScreen, KeysReachTheChild) {
  auto p = Shell("stty -echo; read line; printf 'read:%s' \"$line\"");
  ASSERT_TRUE(PtyWaitForKeyWait(*p));
  PtySend(*p, "hello\r");
  EXPECT_TRUE(PtyWaitForText(*p, "read:hello"));
  EXPECT_EQ(PtyWaitExit(*p), 0);
}

// Only a program blocked reading the terminal waits for a key: not one that
// computes, sleeps or waits for its child.
TEST(PtyScreen, KeyWaitIsToldApart) {
  struct Case {
    const char* name;
    const char* script;
    bool waits;
  };
  const Case cases[] = {
      {"read", "printf ready; read line", true},
      {"busy", "printf ready; while :; do :; done", false},
      {"asleep", "printf ready; exec sleep 30", false},
      {"waiting for its child", "printf ready; sleep 30", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Shell(c.script);
    ASSERT_TRUE(PtyWaitForText(*p, "ready"));
    EXPECT_EQ(static_cast<bool>(PtyWaitForKeyWait(*p, nullptr, c.waits ? 5000 : 300)), c.waits);
  }
}

TEST(PtyScreen, ExitCodesAndEnds) {
  {
    SCOPED_TRACE("exit code");
    auto p = Shell("exit 3");
    EXPECT_EQ(PtyWaitExit(*p), 3);
  }
  {
    SCOPED_TRACE("missing program");
    auto p = PtyStart({"/nonexistent/quor-no-such-program"});
    EXPECT_EQ(PtyWaitExit(*p), 127);
  }
  {
    SCOPED_TRACE("time-out kills");
    auto p = Shell("sleep 30");
    EXPECT_FALSE(PtyWaitForText(*p, "never", 50));
    EXPECT_EQ(PtyWaitExit(*p, 50), -1);
  }
  {
    SCOPED_TRACE("hang-up");
    auto p = Shell("printf ready; sleep 30");
    ASSERT_TRUE(PtyWaitForText(*p, "ready"));
    PtyHangUp(*p);
    EXPECT_EQ(PtyWaitExit(*p), -1);  // SIGHUP
  }
}

// A screen overwritten by the next bytes of the same write is still seen,
// and read back as it was; the rest follows.
TEST(PtyScreen, ScreenOverwrittenAtOnceIsSeen) {
  auto p = Shell("printf '\\033[31m[SEARCHING]\\033[0m\\033[H\\033[2Jdone'; read line");
  ASSERT_TRUE(PtyWaitForText(*p, "[SEARCHING]"));
  EXPECT_EQ(PtyRowText(*p, 1, 1, 11), "[SEARCHING]");
  EXPECT_EQ(PtyCell(*p, 2, 1).Fg, 1);
  ASSERT_TRUE(PtyWaitForKeyWait(*p));
  EXPECT_EQ(PtyRowText(*p, 1, 1, 11), "done       ");
}

TEST(PtyScreen, AlternateScreenIsEmulated) {
  auto p = Shell("printf 'main'; printf '\\033[?1049h\\033[H\\033[2Jalt'; printf '\\033[?1049l'");
  ASSERT_EQ(PtyWaitExit(*p), 0);
  EXPECT_TRUE(PtyAltScreenSeen(*p));
  EXPECT_EQ(PtyRowText(*p, 1).substr(0, 4), "main");
}

TEST(PtyScreen, ResizeReachesTheChild) {
  auto p = Shell("trap 'printf \"size:%s\" \"$(stty size)\"; exit 0' WINCH; printf ready; while :; do sleep 0.05; done");
  ASSERT_TRUE(PtyWaitForText(*p, "ready"));
  PtyResize(*p, 40, 90);
  EXPECT_TRUE(PtyWaitForText(*p, "size:40 90"));
  EXPECT_EQ(PtyWaitExit(*p), 0);
}

}  // namespace
}  // namespace quor::test
