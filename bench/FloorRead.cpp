// The floor of a scan of many bases: what reading each header file costs
// and nothing else. Opens each file, looks at its size, reads it to its end
// in 128 KiB blocks and closes it. The files are named one per line in
// LIST (a board of 100,000 bases does not fit on a command line).
//   quor-floor LIST
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char Block[128 * 1024];

// The whole list in one block, its lines ended by NULs.
char* ReadList(const char* path, size_t& size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return nullptr;
  size = static_cast<size_t>(info.st_size);
  char* list = static_cast<char*>(malloc(size + 1));
  size_t got = 0;
  while (list != nullptr && got < size) {
    const ssize_t n = read(fd, list + got, size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (list == nullptr || got != size) return nullptr;
  list[size] = '\n';
  for (size_t i = 0; i <= size; ++i) {
    if (list[i] == '\n') list[i] = '\0';
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  size_t size = 0;
  char* list = ReadList(argv[1], size);
  if (list == nullptr) return 1;
  for (char* name = list; name < list + size; name += __builtin_strlen(name) + 1) {
    if (*name == '\0') continue;
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    struct stat info {};
    if (fstat(fd, &info) != 0) return 1;
    while (read(fd, Block, sizeof Block) > 0) {
    }
    close(fd);
  }
  return 0;
}
