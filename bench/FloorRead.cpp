// The floor of a scan of many bases: what reading each header file costs
// and nothing else. Opens each FILE, looks at its size, reads it to its end
// in 128 KiB blocks and closes it.
//   quor-floor FILE...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

int main(int argc, char** argv) {
  std::vector<char> block(128 * 1024);
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    struct stat info {};
    if (fstat(fd, &info) != 0) return 1;
    while (read(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
  }
  return 0;
}
