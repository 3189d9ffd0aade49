// The small parent of a measured run: starts PROGRAM, waits for it with
// wait4 and writes what the run cost to OUTFILE, one line:
//   wall_ns user_us system_us max_resident_kib exit_code
// Being small, it leaves the child's resident figure the program's own (a
// child forked from a large parent counts that parent's pages until exec).
//   quor-measure OUTFILE [--quiet] PROGRAM [ARGS...]
// --quiet sends the program's standard output and error to /dev/null.
// Exit code: the program's, or 127 when it could not be started.
#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long Micros(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quor-measure OUTFILE [--quiet] PROGRAM [ARGS...]\n");
    return 127;
  }
  const char* outFile = argv[1];
  int first = 2;
  const bool quiet = std::strcmp(argv[first], "--quiet") == 0;
  if (quiet) ++first;
  if (first >= argc) return 127;

  const long long start = NowNs();
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
    }
    execvp(argv[first], argv + first);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  pid_t done;
  do {
    done = wait4(pid, &status, 0, &usage);
  } while (done < 0 && errno == EINTR);
  const long long wall = NowNs() - start;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::FILE* out = std::fopen(outFile, "w");
  if (out == nullptr) return 127;
  std::fprintf(out, "%lld %lld %lld %ld %d\n", wall, Micros(usage.ru_utime), Micros(usage.ru_stime), usage.ru_maxrss,
               code);
  std::fclose(out);
  return code;
}
