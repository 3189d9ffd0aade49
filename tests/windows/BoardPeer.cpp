// A Windows program on a board's files while quor.exe runs, standing in for
// the board's pack as a Windows host does it, or for another program that
// opens a file sharing nothing (a tosser, a backup):
//   quor-BoardPeer pack HDR DAT HOW   the board's pack of one base: the
//       headers marked deleted (or whose text lies outside DAT) dropped, the
//       kept texts copied into STEM.DA1 and the kept headers into STEM.HD2
//       with their new TextPosition; then each copy put in place HOW:
//         rename   as the board does: DAT -> STEM.DA3, STEM.DA1 -> DAT,
//                  HDR -> STEM.HD3, STEM.HD2 -> HDR, the old two erased
//         delete   each old file erased, then its copy renamed to its name
//         replace  each copy moved over its old file (MoveFileExW)
//       Says "packed", or "failed STEP ERROR" and ends with 1.
//   quor-BoardPeer exclusive FILE     FILE opened for reading and writing,
//       shared with nobody: says "opened" (or "refused ERROR" and ends with
//       1), holds it until its standard input closes, then says "closed".
// Paths are Windows paths.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t HeaderBytes = 326;
constexpr size_t StatusOffset = 257;
constexpr size_t TextPositionOffset = 244;
constexpr size_t TextSizeOffset = 248;

void Say(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int Failed(const char* step) {
  Say(std::string("failed ") + step + " " + std::to_string(GetLastError()));
  return 1;
}

bool ReadWhole(const std::wstring& path, std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  uint8_t block[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, block, sizeof block, &got, nullptr) != 0) && got > 0) {
    bytes.insert(bytes.end(), block, block + got);
  }
  CloseHandle(file);
  return ok;
}

bool WriteNew(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      bytes.empty() ||
      (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
  return CloseHandle(file) && ok;
}

uint32_t GetLe(const uint8_t* at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

void PutLe(uint8_t* at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// STEM.EXT with another extension.
std::wstring Sibling(const std::wstring& path, const wchar_t* extension) {
  const size_t dot = path.rfind(L'.');
  return (dot == std::wstring::npos ? path : path.substr(0, dot)) + L"." + extension;
}

// Each copy in place of its file, the way HOW names.
int PutInPlace(const std::wstring& hdr, const std::wstring& dat, const std::wstring& how) {
  const std::wstring da1 = Sibling(dat, L"DA1"), da3 = Sibling(dat, L"DA3");
  const std::wstring hd2 = Sibling(hdr, L"HD2"), hd3 = Sibling(hdr, L"HD3");
  if (how == L"rename") {
    if (!MoveFileW(dat.c_str(), da3.c_str()) || !MoveFileW(da1.c_str(), dat.c_str()) ||
        !MoveFileW(hdr.c_str(), hd3.c_str()) || !MoveFileW(hd2.c_str(), hdr.c_str())) {
      return Failed("rename");
    }
    if (!DeleteFileW(hd3.c_str()) || !DeleteFileW(da3.c_str())) return Failed("erase");
  } else if (how == L"delete") {
    for (const auto& [old, copy] : {std::pair{dat, da1}, std::pair{hdr, hd2}}) {
      if (!DeleteFileW(old.c_str())) return Failed("erase");
      if (!MoveFileW(copy.c_str(), old.c_str())) return Failed("rename");
    }
  } else {
    for (const auto& [old, copy] : {std::pair{dat, da1}, std::pair{hdr, hd2}}) {
      if (!MoveFileExW(copy.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)) return Failed("replace");
    }
  }
  Say("packed");
  return 0;
}

int Pack(const std::wstring& hdr, const std::wstring& dat, const std::wstring& how) {
  std::vector<uint8_t> headers, texts;
  if (!ReadWhole(hdr, headers) || !ReadWhole(dat, texts)) return Failed("read");
  std::vector<uint8_t> keptHeaders, keptTexts;
  for (size_t k = 0; k < headers.size() / HeaderBytes; ++k) {
    uint8_t* record = headers.data() + k * HeaderBytes;
    const auto position = static_cast<int32_t>(GetLe(record + TextPositionOffset, 4));
    const uint32_t size = GetLe(record + TextSizeOffset, 2);
    const bool outside = position < 1 || static_cast<uint64_t>(position) - 1 + size > texts.size();
    if ((record[StatusOffset] & 1) != 0 || outside) continue;
    PutLe(record + TextPositionOffset, static_cast<uint32_t>(keptTexts.size() + 1), 4);
    keptTexts.insert(keptTexts.end(), texts.begin() + (position - 1), texts.begin() + (position - 1 + size));
    keptHeaders.insert(keptHeaders.end(), record, record + HeaderBytes);
  }
  if (!WriteNew(Sibling(dat, L"DA1"), keptTexts) || !WriteNew(Sibling(hdr, L"HD2"), keptHeaders)) {
    return Failed("write");
  }
  return PutInPlace(hdr, dat, how);
}

void WaitForInputToClose() {
  char byte;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
  }
}

int Exclusive(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Say("refused " + std::to_string(GetLastError()));
    return 1;
  }
  Say("opened");
  WaitForInputToClose();
  CloseHandle(file);
  Say("closed");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"pack" && argc == 5) {
    const std::wstring how = argv[4];
    if (how == L"rename" || how == L"delete" || how == L"replace") return Pack(argv[2], argv[3], how);
  }
  if (command == L"exclusive" && argc == 3) return Exclusive(argv[2]);
  Say("usage: quor-BoardPeer pack HDR DAT rename|delete|replace | exclusive FILE");
  return 2;
}
