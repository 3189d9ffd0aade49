// The shell-out on the headless console: the prompt screen, the interpreter
// run as a child (a script that leaves marker files), and what comes back.
#include "tui/ShellScreen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "support/ScreenText.h"
#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

using test::Runs;
using test::Times;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps an environment variable as it was before the test.
struct SavedVariable {
  std::string Name;
  std::optional<std::string> Value;
  explicit SavedVariable(std::string name) : Name(std::move(name)) {
    if (const char* v = getenv(Name.c_str())) Value = v;
  }
  ~SavedVariable() {
    if (Value) {
      setenv(Name.c_str(), Value->c_str(), 1);
    } else {
      unsetenv(Name.c_str());
    }
  }
};

class ShellOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quor-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    ToolkitRelease();
    std::filesystem::remove_all(Dir);
  }

  // A run on the headless console with a screen of `rows` rows.
  void StartRun(uint8_t rows) {
    ResetPlatform();
    ConsoleSetupHeadless(rows, {});
    ResetToolkit(rows);
    ToolkitSetup(DetectEnvironment());
  }

  // An interpreter that records how it was run in files named `tag`.*.
  std::string Interpreter(const std::string& tag, const std::string& more = "") {
    const std::filesystem::path path = Dir / (tag + ".sh");
    std::ofstream script(path);
    script << "#!/bin/sh\n"
           << "printf '%s' \"$#\" > '" << (Dir / (tag + ".args")).string() << "'\n"
           << "printf '%s' \"$QUOR_SHELL_PROBE\" > '" << (Dir / (tag + ".env")).string() << "'\n"
           << more << "touch '" << (Dir / (tag + ".ran")).string() << "'\n";
    script.close();
    chmod(path.c_str(), 0755);
    return path.string();
  }
  bool Ran(const std::string& tag) const { return std::filesystem::exists(Dir / (tag + ".ran")); }

  std::filesystem::path Dir;
  SavedVariable Comspec{"COMSPEC"};
  SavedVariable Shell{"SHELL"};
  SavedVariable Probe{"QUOR_SHELL_PROBE"};
};

// Every cell different from its neighbours, so that a restore that shifts
// or drops anything shows.
void PaintPattern() {
  for (int row = 1; row <= Toolkit.ScreenRows; ++row) {
    for (int col = 1; col <= ScreenColumns; ++col) {
      const int i = (row - 1) * ScreenColumns + col - 1;
      const char ch = static_cast<char>('A' + i % 26);
      WriteAt(static_cast<uint8_t>(col), static_cast<uint8_t>(row), static_cast<uint8_t>(i % 251 + 1),
              std::string_view(&ch, 1));
    }
  }
}

TEST_F(ShellOutTest, RunsTheInterpreterAndPutsTheScreenBack) {
  struct Case {
    const char* name;
    uint8_t rows;
    bool cursorHidden;
    bool noMemory;
  };
  const Case cases[] = {
      {"the cursor hidden, as in the review menu", 25, true, false},
      {"the cursor visible", 25, false, false},
      {"no memory for the screen image", 25, true, true},
      {"a screen of 50 rows", 50, false, false},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    const std::string tag = "run" + std::to_string(n);
    setenv("COMSPEC", Interpreter(tag).c_str(), 1);
    setenv("QUOR_SHELL_PROBE", "passed on", 1);
    StartRun(c.rows);
    PaintPattern();
    const std::vector<uint8_t> before = Toolkit.VideoMemory;
    Toolkit.CurrentAttr = 0x1E;
    if (c.cursorHidden) CursorOff();
    SetCursorPos(40, 12);
    if (c.noMemory) Platform.AllocationsLeft = 0;

    ShellOut();

    EXPECT_TRUE(Ran(tag));
    EXPECT_EQ(ReadFile(Dir / (tag + ".args")), "0");  // an empty command line
    EXPECT_EQ(ReadFile(Dir / (tag + ".env")), "passed on");
    EXPECT_EQ(Toolkit.CursorState, c.cursorHidden ? 2 : 0);
    EXPECT_EQ(Toolkit.CursorHidden, c.cursorHidden);
    // The cursor stays where the prompt began; the attribute as it was.
    EXPECT_EQ(Toolkit.CursorCol, 1);
    EXPECT_EQ(Toolkit.CursorRow, 7);
    EXPECT_EQ(Toolkit.CurrentAttr, 0x1E);
    if (c.noMemory) {
      // What was there while the interpreter ran stays.
      EXPECT_EQ(Runs(1), "{30:" + Times(" ", 80) + "}");
      EXPECT_EQ(Runs(3), "{15:Shelled to the operating system.}{30:" + Times(" ", 48) + "}");
      EXPECT_EQ(Runs(4), "{11:Type in exit to return to the program.}{30:" + Times(" ", 42) + "}");
      EXPECT_EQ(Runs(7), "{30:" + Times(" ", 80) + "}");
      EXPECT_EQ(Runs(25), "{30:" + Times(" ", 80) + "}");
      continue;
    }
    // Every row comes back, past the 25th too.
    EXPECT_EQ(Toolkit.VideoMemory, before);
  }
}

TEST_F(ShellOutTest, TheInterpreterHasTheSystemsSignalsAndTheProgramIgnoresItsKeys) {
  // An interpreter that reads its own signal state (awk, which leaves its
  // mask alone, unlike a shell), then sends the program Ctrl-C's and
  // Ctrl-\\'s signals, as the terminal sends them to the whole foreground group.
  const std::filesystem::path signals = Dir / "signals";
  const std::filesystem::path path = Dir / "sig.awk";
  {
    std::ofstream script(path);
    script << "#!/usr/bin/awk -f\n"
           << "BEGIN {\n"
           << "  while ((getline line < \"/proc/self/status\") > 0)\n"
           << "    if (line ~ /^Sig(Ign|Blk)/) print line > \"" << signals.string() << "\"\n"
           << "  system(\"kill -INT " << getpid() << "; kill -QUIT " << getpid() << "\")\n"
           << "  print \"\" > \"" << (Dir / "sig.ran").string() << "\"\n"
           << "}\n";
  }
  chmod(path.c_str(), 0755);
  setenv("COMSPEC", path.c_str(), 1);
  StartRun(25);
  sigset_t usr1, previous;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &previous);

  ShellOut();

  sigprocmask(SIG_SETMASK, &previous, nullptr);
  ASSERT_TRUE(Ran("sig"));
  const std::string status = ReadFile(signals);
  unsigned long long ignored = ~0ull, blocked = ~0ull;
  std::istringstream lines(status);
  std::string name, mask;
  while (lines >> name >> mask) {
    if (name == "SigIgn:") ignored = std::stoull(mask, nullptr, 16);
    if (name == "SigBlk:") blocked = std::stoull(mask, nullptr, 16);
  }
  EXPECT_EQ(ignored & ((1ull << (SIGINT - 1)) | (1ull << (SIGQUIT - 1))), 0u) << status;
  EXPECT_EQ(blocked, 0u) << status;
  // The program's own handling is back.
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGQUIT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(ShellOutTest, FindsTheInterpreter) {
  struct Case {
    const char* name;
    std::optional<std::string> comspec;  // none: unset
    std::optional<std::string> shell;
    const char* ranTag;                  // nullptr: nothing of ours runs
  };
  const std::string comspecScript = Interpreter("comspec");
  const std::string shellScript = Interpreter("shell");
  const std::vector<Case> cases = {
      {"COMSPEC names it", comspecScript, shellScript, "comspec"},
      {"COMSPEC unset: the user's shell", std::nullopt, shellScript, "shell"},
      {"COMSPEC empty: the user's shell", std::string(), shellScript, "shell"},
      {"COMSPEC names a missing program", (Dir / "missing").string(), shellScript, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Dir / "comspec.ran");
    std::filesystem::remove(Dir / "shell.ran");
    if (c.comspec) {
      setenv("COMSPEC", c.comspec->c_str(), 1);
    } else {
      unsetenv("COMSPEC");
    }
    if (c.shell) setenv("SHELL", c.shell->c_str(), 1);
    StartRun(25);
    PaintPattern();
    const std::vector<uint8_t> before = Toolkit.VideoMemory;
    CursorOff();

    ShellOut();

    EXPECT_EQ(Ran("comspec"), c.ranTag != nullptr && std::string(c.ranTag) == "comspec");
    EXPECT_EQ(Ran("shell"), c.ranTag != nullptr && std::string(c.ranTag) == "shell");
    EXPECT_EQ(Toolkit.VideoMemory, before);
    EXPECT_EQ(Toolkit.CursorState, 2);
  }
}

}  // namespace
}  // namespace quor
