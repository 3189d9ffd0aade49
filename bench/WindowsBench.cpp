// `make bench`'s lines for the Windows build under wine: `quor.exe
// --pending` (the scan of every base, nothing on the screen) on a board of
// 10,000 bases and on one of 1,000,000 headers, against the floor program
// built with the same compiler (quor-floor.exe) on the same header files,
// both run under wine in one server; medians of interleaved rounds.
//   quor-windows-bench [WINDOWS-BUILD]   (default: build-win beside build)
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Boards.h"
#include "support/BoardWriter.h"

namespace quor::test {
namespace {

constexpr int Rounds = 5;
constexpr int ManyBases = 10000;
constexpr long ScanHeaders = 1000000;
constexpr double FloorTarget = 2.0;

std::string WinePath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Wall time of one run, or -1 when it ended otherwise than `exitCode`.
double RunMs(const std::vector<std::string>& command, int exitCode) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    if (std::getenv("QUOR_BENCH_VERBOSE") == nullptr) std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == exitCode ? ms : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string ListOf(const std::string& path, const std::vector<std::string>& files) {
  std::ofstream list(path);
  for (const std::string& file : files) list << WinePath(file) << "\n";
  return WinePath(path);
}

struct Figure {
  const char* what;
  std::vector<double> quor, floor;
};

int Run(const std::string& build) {
  const std::string exe = build + "/quor.exe", floorExe = build + "/bench/quor-floor.exe";
  if (access(exe.c_str(), X_OK) != 0 || access(floorExe.c_str(), R_OK) != 0) {
    std::printf("FAIL  no Windows build in %s (make windows)\n", build.c_str());
    return 1;
  }
  if (std::system("wine --version >/dev/null 2>&1") != 0) {
    std::printf("FAIL  no wine to run the Windows build (make windows installs it)\n");
    return 1;
  }
  TempDir dir;
  const std::string prefix = build + "/wine";
  setenv("WINEPREFIX", prefix.c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  // One server for every run, ending by itself after the last.
  std::system("wineserver -p10 </dev/null >/dev/null 2>&1");
  const BoardPaths many = ManyBasesBoard(dir.Path + "/many", ManyBases, false);
  const BoardPaths large = LargeBoard(dir.Path + "/large", ScanHeaders, 0);
  const std::string manyList = ListOf(dir.Path + "/many.list", many.HeaderFiles);
  const std::string largeList = ListOf(dir.Path + "/large.list", large.HeaderFiles);
  struct Board {
    const char* what;
    std::string dir, list;
  } boards[] = {{"10,000 bases", many.BoardDir, manyList}, {"1,000,000 headers", large.BoardDir, largeList}};
  std::vector<Figure> figures = {{"10,000 bases", {}, {}}, {"1,000,000 headers", {}, {}}};
  bool allRan = true;
  // A first run of each warms the page cache and wine.
  for (int round = -1; round < Rounds; ++round) {
    for (size_t b = 0; b < 2; ++b) {
      // No message waits: --pending ends with 1.
      const double quor = RunMs({"wine", exe, "--pending", WinePath(boards[b].dir)}, 1);
      const double floor = RunMs({"wine", floorExe, boards[b].list}, 0);
      allRan = allRan && quor >= 0 && floor >= 0;
      if (round < 0) continue;
      figures[b].quor.push_back(quor);
      figures[b].floor.push_back(floor);
    }
  }
  std::system("wineserver -k </dev/null >/dev/null 2>&1");
  std::printf("Quor bench, the Windows build (%s) under wine: medians of %d interleaved rounds, wine's start in both\n",
              build.c_str(), Rounds);
  std::printf("%s  every run ended as it should (quor.exe --pending 1, the floor 0)\n", allRan ? "PASS" : "FAIL");
  bool pass = allRan;
  for (const Figure& f : figures) {
    const double quor = Median(f.quor), floor = Median(f.floor);
    const bool ok = quor <= FloorTarget * floor;
    pass = pass && ok;
    std::printf("%s  %s: quor.exe --pending %.0f ms / the floor program (open, size, read, close each header file) "
                "%.0f ms = %.2f x (target <= %.1f x)\n",
                ok ? "PASS" : "FAIL", f.what, quor, floor, quor / floor, FloorTarget);
  }
  return pass ? 0 : 1;
}

}  // namespace
}  // namespace quor::test

int main(int argc, char** argv) {
  // Whole: wine takes no relative prefix.
  char* build = realpath(argc > 1 ? argv[1] : QUOR_WINDOWS_BUILD_DEFAULT, nullptr);
  if (build == nullptr) {
    std::printf("FAIL  no Windows build in %s (make windows)\n", argc > 1 ? argv[1] : QUOR_WINDOWS_BUILD_DEFAULT);
    return 1;
  }
  const int code = quor::test::Run(build);
  std::free(build);
  return code;
}
