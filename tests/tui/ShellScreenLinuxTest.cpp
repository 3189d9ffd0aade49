// The shell-out on the headless console: the prompt screen, the interpreter
// run as a child (a script that leaves marker files), and what comes back.
#include "tui/ShellScreen.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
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
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

using test::RowAttrIs;
using test::RowText;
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
  void StartRun(uint8_t rows, std::vector<uint8_t> keys = {}) {
    ResetPlatform();
    ConsoleSetupHeadless(rows, std::move(keys));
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
  SavedVariable Path{"PATH"};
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
    EXPECT_EQ(Toolkit.Cursor, c.cursorHidden ? CursorLook::Hidden : CursorLook::Normal);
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

// COMSPEC, else SHELL, else the system's shell: the first that can be run
// here. What can't (a DOS path, a missing file, one that isn't a program)
// is passed over, never started to fail at once.
TEST_F(ShellOutTest, FindsTheInterpreter) {
  struct Case {
    const char* name;
    std::optional<std::string> comspec;  // none: unset
    std::string shell;
    const char* ranTag;
  };
  const std::string comspecScript = Interpreter("comspec");
  const std::string shellScript = Interpreter("shell");
  const std::string lastScript = Interpreter("last");
  const std::string notRunnable = (Dir / "plain.txt").string();
  std::ofstream(notRunnable) << "echo not a program\n";
  const std::string noProgram = (Dir / "noprogram").string();
  std::ofstream(noProgram) << "not a program at all\n";
  chmod(noProgram.c_str(), 0755);
  const std::vector<Case> cases = {
      {"COMSPEC names it", comspecScript, shellScript, "comspec"},
      {"COMSPEC a name found on PATH", "comspec.sh", shellScript, "comspec"},
      {"COMSPEC unset: the user's shell", std::nullopt, shellScript, "shell"},
      {"COMSPEC empty: the user's shell", std::string(), shellScript, "shell"},
      {"COMSPEC in DOS form: the user's shell", "C:\\COMMAND.COM", shellScript, "shell"},
      {"COMSPEC names a missing program: the user's shell", (Dir / "missing").string(), shellScript, "shell"},
      {"COMSPEC names a file that may not be run: the user's shell", notRunnable, shellScript, "shell"},
      {"COMSPEC names what the system cannot run: the user's shell", noProgram, shellScript, "shell"},
      {"COMSPEC names a directory: the user's shell", Dir.string(), shellScript, "shell"},
      {"neither can be run: the system's shell", "C:\\COMMAND.COM", (Dir / "missing").string(), "last"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* tag : {"comspec", "shell", "last"}) std::filesystem::remove(Dir / (std::string(tag) + ".ran"));
    if (c.comspec) {
      setenv("COMSPEC", c.comspec->c_str(), 1);
    } else {
      unsetenv("COMSPEC");
    }
    setenv("SHELL", c.shell.c_str(), 1);
    setenv("PATH", (Dir.string() + ":" + Path.Value.value_or("/usr/bin:/bin")).c_str(), 1);
    StartRun(25);
    Platform.LastResortShell = lastScript;
    PaintPattern();
    const std::vector<uint8_t> before = Toolkit.VideoMemory;
    CursorOff();

    ShellOut();

    for (const char* tag : {"comspec", "shell", "last"}) EXPECT_EQ(Ran(tag), std::string(c.ranTag) == tag) << tag;
    EXPECT_EQ(Toolkit.VideoMemory, before);
    EXPECT_EQ(Toolkit.Cursor, CursorLook::Hidden);
    EXPECT_EQ(Console.ScriptPos, 0u);  // no key asked for
  }
}

// Nothing at all can be run: the screen says why, in red on row 7, until a
// key is pressed; that key is spent there and the hot key stays the one
// read. A break there ends the run with the failure on the screen.
TEST_F(ShellOutTest, NoInterpreterAtAllIsToldUntilAKey) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    bool noMemory;
  };
  const Case cases[] = {
      {"a key, the screen back", {'v'}, false},
      {"a key, no memory to put the screen back", {'v'}, true},
      {"a break instead of a key", {}, false},
  };
  const std::string missing = (Dir / "no-sh").string();
  const std::string reason = "Unable to run the command interpreter: " + std::string(strerror(ENOENT));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("COMSPEC", "C:\\COMMAND.COM", 1);
    setenv("SHELL", (Dir / "no-shell").c_str(), 1);
    StartRun(25, c.keys);
    Platform.LastResortShell = missing;
    PaintPattern();
    const std::vector<uint8_t> before = Toolkit.VideoMemory;
    CursorOff();
    Toolkit.LastKey = 336;
    if (c.noMemory) Platform.AllocationsLeft = 0;

    ShellOut();

    EXPECT_EQ(BreakTaken(), c.keys.empty());
    if (!c.keys.empty()) {
      EXPECT_EQ(Console.ScriptPos, 1u);
      EXPECT_TRUE(Console.Pending.empty());
      EXPECT_EQ(Toolkit.LastKey, 336);
      EXPECT_EQ(Toolkit.Cursor, CursorLook::Hidden);
    }
    if (!c.noMemory && !c.keys.empty()) {
      EXPECT_EQ(Toolkit.VideoMemory, before);
      continue;
    }
    // The failure alone: nothing says that a shell runs.
    for (int row = 1; row <= 25; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      std::string expected = row == 7    ? reason
                             : row == 8  ? missing  // the last one tried
                             : row == 10 ? "Press a key to return to the program." + std::string(c.keys.empty() ? " ^C" : "")
                                         : "";
      EXPECT_EQ(RowText(row), expected + std::string(80 - expected.size(), ' '));
    }
    EXPECT_TRUE(RowAttrIs(7, 1, static_cast<int>(reason.size()), 12));
    EXPECT_TRUE(RowAttrIs(10, 1, 37, 11));
    if (c.keys.empty()) continue;  // the break's mark went where the key was waited for
    EXPECT_EQ(Toolkit.CursorCol, 39);
    EXPECT_EQ(Toolkit.CursorRow, 10);
  }
}

}  // namespace
}  // namespace quor
