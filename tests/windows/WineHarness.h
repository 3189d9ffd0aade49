// The Linux side of the Windows build's end-to-end tests: quor.exe run by
// the console harness (itself a Windows program) under wine, in a
// pseudo-terminal so that wine gives them a console. The harness follows a
// script (see ConsoleHarness.cpp) and reports in a result file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/PtyScreen.h"
#include "support/ReviewFixturesLinux.h"

namespace quor::test {

// Where the Windows build is; a test skips when it is not there (and fails
// under CI, where it must be).
std::string WindowsBuildDir();
testing::AssertionResult WindowsBuildPresent();
std::string QuorExe();          // as wine names it
// A Linux path as wine names it (drive Z: is the host's root).
std::string WinePath(const std::string& linuxPath);

struct HarnessRun {
  std::string Dir;  // holds the script and the result
  PtyHandle Wine;
};

// Starts the harness on these script lines, in a console of cols x rows.
testing::AssertionResult StartHarness(HarnessRun& run, const std::vector<std::string>& script, int rows = 25,
                                      int cols = 80);
// Until the harness ends: success, or what failed and the screen it saw.
testing::AssertionResult HarnessOk(HarnessRun& run, int timeoutMs = 150000);
// Keeps the console's output read (wine waits on a full pseudo-terminal)
// until the condition holds or the time is up.
bool WaitDraining(HarnessRun& run, const std::function<bool()>& condition, int timeoutMs = 20000);

// The Windows board peer (tests/windows/BoardPeer.cpp) under wine as the
// peer: what it says read line by line; closing its input lets it go on.
bool StartWinePeer(Peer& peer, const std::vector<std::string>& args);

// A screen the harness dumped: each cell's glyph and PC attribute.
struct ConsoleCell {
  char32_t Ch;
  uint8_t Attr;
  bool operator==(const ConsoleCell&) const = default;
};
struct ConsoleScreen {
  int Rows = 0, Cols = 0;
  std::vector<ConsoleCell> Cells;
};
ConsoleScreen ReadDump(const std::string& path);
// The Linux build's screen in the emulator, as the same cells: its colours
// back to PC attributes.
ConsoleScreen FromTerminal(PtyProcess& p, int rows, int cols);
// Every cell that differs, named by column and row; empty when none.
std::string ScreenDifferences(const ConsoleScreen& want, const ConsoleScreen& got);

}  // namespace quor::test
