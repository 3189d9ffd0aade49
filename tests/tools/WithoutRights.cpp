// Runs a program as a user without rights to the board's files: the tests
// run as root in CI, whom modes do not stop.
//   quor-WithoutRights PROGRAM ARGS...
#include <unistd.h>

#include <cstdio>

#include "support/ReviewFixturesLinux.h"

int main(int argc, char** argv) {
  if (argc < 2 || !quor::test::DropRights()) {
    std::perror("quor-WithoutRights");
    return 127;
  }
  execv(argv[1], argv + 1);
  std::perror("quor-WithoutRights: exec");
  return 127;
}
