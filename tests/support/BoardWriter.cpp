// Test boards written field by field at the board's own offsets.
#include "support/BoardWriter.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace quor::test {

namespace {

// Builds a board directory on disk for tests, with records that are first filled with a patterned
// byte and then overlaid with fields at fixed offsets. WriteBoard drives the work: it settles the
// host and stored paths, makes the directories, then writes the config, the scheme, the message
// bases and last the base list. The Make functions return whole records in memory; patches and
// changes of length come after them, so a test can damage a record that was well formed. The
// returned BoardPaths tells the test where the files belong.
constexpr size_t ClassicDataDirAt = 0;
constexpr size_t ClassicMsgDirAt = 164;
constexpr size_t ModernDataDirAt = 275;
constexpr size_t ModernMsgDirAt = 398;
constexpr size_t DirCapacity = 40;  // string[40] in the later layout
// 123 is 3 * 41 and the message directory's 164 is 4 * 41: a string[40] takes 41 bytes, its length
// byte included. The later layout keeps the same step, 357 + 41 = 398.
constexpr size_t ClassicLogsDirAt = 123;
constexpr size_t ModernLogsDirAt = 357;
constexpr size_t ColoursAt = 31;
constexpr size_t BaseNameAt = 0;
constexpr size_t BaseNameCapacity = 40;
constexpr size_t BaseFileAt = 41;

std::vector<uint8_t> Filled(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = FillByte(i);
  return bytes;
}

// A length byte and the characters, cut at the capacity and the record's end.
void PutString(uint8_t* record, size_t recordSize, size_t at, std::string_view s,
               size_t capacity = 255) {
  // Also keeps the subtraction below from wrapping around. For a 272-byte record and a string at
  // 41, 272 - 41 - 1 leaves room for 230 characters. Bytes behind the last character keep what
  // they held.
  if (at >= recordSize) return;
  size_t n = std::min({s.size(), capacity, recordSize - at - 1, size_t{255}});
  record[at] = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) record[at + 1 + i] = static_cast<uint8_t>(s[i]);
}

// Low byte first: 0x1234 in two bytes becomes 34 12. There is no bounds check, so the caller must
// keep at + bytes within the record.
void PutLe(uint8_t* record, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) record[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void ApplyPatches(uint8_t* record, size_t size, const std::vector<BytePatch>& patches) {
  for (const BytePatch& patch : patches) {
    // A patch that runs over the record's end loses just the bytes beyond it. Where patches
    // overlap, the later one wins.
    for (size_t i = 0; i < patch.Bytes.size() && patch.Offset + i < size; ++i) {
      record[patch.Offset + i] = patch.Bytes[i];
    }
  }
}

// Cuts or extends (with the fill pattern, continuing the offsets) to `size`.
void Resize(std::vector<uint8_t>& bytes, size_t size) {
  size_t old = bytes.size();
  bytes.resize(size);
  for (size_t i = old; i < size; ++i) bytes[i] = FillByte(i);
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which a plain char above 0x7F can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string HostName(const BoardSpec& layout, std::string name) {
  return layout.LowerCaseNames ? Lower(std::move(name)) : name;
}

void MakeDirs(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
}

}  // namespace

void ClearDriveVariables() {
  std::string name = "QUOR_DRIVE_A";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    name.back() = letter;
    unsetenv(name.c_str());
  }
}

TempDir::TempDir() {
  char pattern[] = "/tmp/quor-test-XXXXXX";
  // mkdtemp replaces the X's in place, hence a writable array. On failure Path stays empty, and
  // the destructor then removes nothing.
  if (mkdtemp(pattern) != nullptr) Path = pattern;
}

TempDir::~TempDir() {
  if (Path.empty()) return;
  std::error_code ignored;
  // Tests may leave read-only directories behind; open them up first.
  std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (auto it = std::filesystem::recursive_directory_iterator(Path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so links are excluded: changing permissions through one would
    // touch a directory outside this tree. Access is added before the iterator advances, which is
    // when it opens the directory to descend.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    if (ignored) break;
  }
  std::filesystem::remove_all(Path, ignored);
}

uint8_t FillByte(size_t i) {
  // 0xA0..0xAF: non-zero, never a separator or a digit.
  return static_cast<uint8_t>(0xA0 | (i & 0x0F));
}

std::vector<uint8_t> MakeHostConfig(BoardGeneration generation, std::string_view dataDir,
                                    std::string_view msgDir) {
  if (generation == BoardGeneration::Modern) {
    std::vector<uint8_t> bytes = Filled(ModernConfigBytes);
    PutString(bytes.data(), bytes.size(), ModernDataDirAt, dataDir, DirCapacity);
    PutString(bytes.data(), bytes.size(), ModernMsgDirAt, msgDir, DirCapacity);
    return bytes;
  }
  // No capacity is passed for this layout, so a path is cut at 255 characters, not at 40 as above.
  std::vector<uint8_t> bytes = Filled(ClassicConfigBytes);
  PutString(bytes.data(), bytes.size(), ClassicDataDirAt, dataDir);
  PutString(bytes.data(), bytes.size(), ClassicMsgDirAt, msgDir);
  return bytes;
}

// Kept apart from MakeHostConfig so that the field can stay unset. Its length byte is then the
// pattern's: at offset 123 that is 0xAB, or 171, more than a string[40] can hold.
void PutLogsDir(std::vector<uint8_t>& config, BoardGeneration generation, std::string_view logsDir) {
  PutString(config.data(), config.size(), generation == BoardGeneration::Modern ? ModernLogsDirAt : ClassicLogsDirAt,
            logsDir, DirCapacity);
}

std::vector<uint8_t> MakeScheme(const std::array<uint8_t, 10>& colours) {
  std::vector<uint8_t> bytes = Filled(SchemeBytes);
  std::copy(colours.begin(), colours.end(), bytes.begin() + ColoursAt);
  return bytes;
}

std::vector<uint8_t> MakeBaseRecord(BoardGeneration generation, std::string_view name,
                                    std::string_view file) {
  std::vector<uint8_t> bytes =
      Filled(generation == BoardGeneration::Modern ? ModernBaseBytes : ClassicBaseBytes);
  // The name fills at most bytes 0 to 40, so it ends just before the file stem at 41.
  PutString(bytes.data(), bytes.size(), BaseNameAt, name, BaseNameCapacity);
  PutString(bytes.data(), bytes.size(), BaseFileAt, file);
  return bytes;
}

std::array<uint8_t, HeaderBytes> MakeHeader(const HeaderSpec& header) {
  std::array<uint8_t, HeaderBytes> record{};
  for (size_t i = 0; i < HeaderBytes; ++i) record[i] = FillByte(i);
  uint8_t* r = record.data();
  PutString(r, HeaderBytes, 77, header.FromName);
  PutString(r, HeaderBytes, 199, header.ToName);
  // The cast keeps the bits of a negative position: -1 is stored as FF FF FF FF.
  PutLe(r, 244, static_cast<uint32_t>(header.TextPosition.value_or(0)), 4);
  PutLe(r, 248, header.TextSize.value_or(0), 2);
  PutLe(r, 252, static_cast<uint32_t>(header.PDate), 4);
  r[256] = header.Day;
  r[257] = header.StatusFlags;
  PutLe(r, 258, header.NumReplies, 2);
  PutString(r, HeaderBytes, 260, header.Subject, 40);
  PutString(r, HeaderBytes, 301, header.ODate);
  // Laid on last, so a patch can override any field above, length bytes included.
  ApplyPatches(r, HeaderBytes, header.Patches);
  return record;
}

// The lines "Hi" and "" give the four bytes 02 'H' 'i' 00. A line is cut at 255 characters, the
// most its length byte can count.
std::string MakeTextRun(const std::vector<std::string>& lines) {
  std::string run;
  for (const std::string& line : lines) {
    size_t n = std::min(line.size(), size_t{255});
    run.push_back(static_cast<char>(n));
    run.append(line, 0, n);
  }
  return run;
}

BoardPaths WriteBoard(const std::string& root, const BoardSpec& layout) {
  BoardPaths paths;
  std::string hostData = layout.HostDataSubdir.value_or(HostName(layout, layout.DataSubdir));
  std::string hostMsg = layout.HostMsgSubdir.value_or(HostName(layout, layout.MsgSubdir));

  if (layout.PathForm == StoredPathForm::Dos) {
    paths.DriveRoot = root + "/";
    // The board directory's host spelling: the DOS path after "C:\".
    std::string tail = layout.DosBoardDir.size() > 3 ? layout.DosBoardDir.substr(3) : "";
    std::replace(tail.begin(), tail.end(), '\\', '/');
    tail = layout.HostBoardSubdir.value_or(HostName(layout, tail));
    if (!tail.empty() && tail.back() != '/') tail.push_back('/');
    paths.BoardDir = paths.DriveRoot + tail;
    paths.StoredDataDir = layout.DosBoardDir + layout.DataSubdir + "\\";
    paths.StoredMsgDir = layout.DosBoardDir + layout.MsgSubdir + "\\";
  } else {
    paths.BoardDir = root + "/";
    paths.StoredDataDir = root + "/" + layout.DataSubdir + "/";
    paths.StoredMsgDir = root + "/" + layout.MsgSubdir + "/";
  }
  paths.DataDir = paths.BoardDir + hostData + "/";
  paths.MsgDir = paths.BoardDir + hostMsg + "/";
  // Changes just what the config record says. The directories are still made at DataDir and
  // MsgDir, so a test can store a path that leads elsewhere.
  if (layout.StoredDataDir) paths.StoredDataDir = *layout.StoredDataDir;
  if (layout.StoredMsgDir) paths.StoredMsgDir = *layout.StoredMsgDir;
  MakeDirs(paths.DataDir);
  MakeDirs(paths.MsgDir);
  if (layout.LogsSubdir) {
    paths.StoredLogsDir = layout.PathForm == StoredPathForm::Dos ? layout.DosBoardDir + *layout.LogsSubdir + "\\"
                                                                 : root + "/" + *layout.LogsSubdir + "/";
    paths.LogsDir = paths.BoardDir + HostName(layout, *layout.LogsSubdir) + "/";
    paths.LogFile = paths.LogsDir + HostName(layout, "SYSOP.LOG");
    MakeDirs(paths.LogsDir);
  }
  if (layout.StoredLogsDir) paths.StoredLogsDir = *layout.StoredLogsDir;

  paths.ConfigFile = paths.BoardDir + HostName(layout, "RENEGADE.DAT");
  if (layout.WriteConfig) {
    std::vector<uint8_t> config =
        MakeHostConfig(layout.Generation, paths.StoredDataDir, paths.StoredMsgDir);
    if (layout.LogsSubdir || layout.StoredLogsDir) PutLogsDir(config, layout.Generation, paths.StoredLogsDir);
    // Patches go on before the resize, so they reach no further than the whole record, even when
    // the file is then extended.
    ApplyPatches(config.data(), config.size(), layout.ConfigPatches);
    if (layout.ConfigFileBytes) Resize(config, *layout.ConfigFileBytes);
    WriteFileBytes(paths.ConfigFile, config.data(), config.size());
  }

  paths.SchemeFile = paths.DataDir + HostName(layout, "SCHEME.DAT");
  if (layout.WriteScheme) {
    std::vector<uint8_t> scheme = MakeScheme(layout.Colours);
    if (layout.SchemeFileBytes) Resize(scheme, *layout.SchemeFileBytes);
    WriteFileBytes(paths.SchemeFile, scheme.data(), scheme.size());
  }

  std::vector<uint8_t> baseList;
  for (const BaseSpec& base : layout.Bases) {
    std::vector<uint8_t> record = MakeBaseRecord(layout.Generation, base.Name, base.File);
    ApplyPatches(record.data(), record.size(), base.RecordPatches);
    baseList.insert(baseList.end(), record.begin(), record.end());

    std::string headers;
    std::string text;
    for (const HeaderSpec& header : base.Headers) {
      std::string run = header.RawText ? *header.RawText : MakeTextRun(header.Lines);
      HeaderSpec placed = header;
      // Positions count from 1 and are taken before the run is appended: runs of 4 and 6 bytes get
      // positions 1 and 5. A run is appended even when its header names its own position, so later
      // headers still point at their own text.
      if (!placed.TextPosition) placed.TextPosition = static_cast<int32_t>(text.size() + 1);
      if (!placed.TextSize) placed.TextSize = static_cast<uint16_t>(run.size());
      text += run;
      std::array<uint8_t, HeaderBytes> bytes = MakeHeader(placed);
      headers.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    for (size_t i = 0; i < base.HeaderTrailingBytes; ++i) {
      headers.push_back(static_cast<char>(FillByte(i)));
    }
    std::string headerFile = paths.MsgDir + HostName(layout, base.File + ".HDR");
    // The extension stays lower case whatever LowerCaseNames says: "GENERAL" gives GENERAL.HDR
    // beside GENERAL.dat.
    std::string textFile = paths.MsgDir + (layout.LowerCaseNames ? Lower(base.File) : base.File) + ".dat";
    if (base.WriteHeaderFile) WriteFileBytes(headerFile, headers);
    if (base.WriteTextFile) WriteFileBytes(textFile, text);
    // Recorded even when the file was not written, so that index i here matches Bases[i].
    paths.HeaderFiles.push_back(headerFile);
    paths.TextFiles.push_back(textFile);
  }
  paths.BaseListFile = paths.DataDir + HostName(layout, "MBASES.DAT");
  if (layout.WriteBaseList) {
    for (size_t i = 0; i < layout.BaseListTrailingBytes; ++i) baseList.push_back(FillByte(i));
    WriteFileBytes(paths.BaseListFile, baseList.data(), baseList.size());
  }
  return paths;
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose stands first so that the file is closed after a failed write too; its result counts
  // because buffered bytes may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  return WriteFileBytes(path, bytes.data(), bytes.size());
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened gives the same empty result as an empty one, so check the size
  // before indexing.
  if (f == nullptr) return bytes;
  uint8_t chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

}  // namespace quor::test
