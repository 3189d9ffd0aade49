// A second process for the lock-conflict tests: takes a write lock of one
// kind (ofd: an open-file-description lock; posix: a classic record lock) on
// a byte range of a file.
//   quor-HoldLock ofd|posix hold|try PATH OFFSET LENGTH
// hold: prints "locked" once the lock is held and keeps it until standard
//       input ends; exit 1 when the lock is refused.
// try:  exit 0 when the lock could be taken, 1 when another holder refused it.
// Exit 2 on a usage or file error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: quor-HoldLock ofd|posix hold|try PATH OFFSET LENGTH\n");
    return 2;
  }
  const bool ofd = std::strcmp(argv[1], "ofd") == 0;
  const bool hold = std::strcmp(argv[2], "hold") == 0;
  int fd = open(argv[3], O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::perror("open");
    return 2;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = std::strtoll(argv[4], nullptr, 10);
  lock.l_len = std::strtoll(argv[5], nullptr, 10);
  if (fcntl(fd, ofd ? F_OFD_SETLK : F_SETLK, &lock) != 0) return 1;
  if (!hold) return 0;
  std::printf("locked\n");
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
