// The floor of the Windows build's scan, built with the same compiler and
// run under wine as it is: what reading each header file costs and nothing
// else. Opens each file the list names (one path a line, UTF-8 bytes as
// ASCII), looks at its size, reads it to its end in 128 KiB blocks and
// closes it.
//   quor-floor.exe LIST
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream list(argv[1]);
  std::vector<char> block(128 * 1024);
  for (std::string path; std::getline(list, path);) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return 1;
    DWORD got = 0;
    while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
  }
  return 0;
}
