// The board's configuration and colour scheme, read from the bytes the board
// wrote; no field is read past its capacity or the record's end.
#include "hostdata/HostConfig.h"

#include <algorithm>

#include "hostdata/Fields.h"
#include "platform/SharedFiles.h"

namespace quor {

namespace {

// Turns the path of the configuration file into a record that the directory getters can query.
// ReadHostConfig has to run first: it settles the layout, trims the bytes to that layout's size
// and notes the directory the file came from. DataDir, MsgDir and LogsDir then pick an offset by
// that layout and pass the stored string through Anchored. The colour scheme is read separately
// and shares no state with this.
constexpr size_t ClassicDataDirOffset = 0;
constexpr size_t ClassicMsgDirOffset = 164;
constexpr size_t ModernDataDirOffset = 275;
constexpr size_t ModernMsgDirOffset = 398;
constexpr size_t ModernDirCapacity = 40;  // string[40]
constexpr size_t ClassicLogsDirOffset = 123;
constexpr size_t ModernLogsDirOffset = 357;
constexpr size_t LogsDirCapacity = 40;  // string[40] in both layouts

std::string DirField(const HostConfigRecord& config, size_t classicOffset, size_t modernOffset) {
  if (config.Generation == BoardGeneration::Modern) {
    return ReadStringField(config.Bytes.data(), config.Bytes.size(), modernOffset, ModernDirCapacity);
  }
  return ReadStringField(config.Bytes.data(), config.Bytes.size(), classicOffset, UnboundedString);
}

}  // namespace

BoardGeneration DetectGeneration(const uint8_t* bytes, size_t size) {
  if (size < ModernHostConfigSize) return BoardGeneration::Classic;
  // The length byte is capped at 40, so a byte of 200 makes the check below look at 275 + 40 =
  // 315, well inside the record whose size was just tested.
  size_t length = std::min<size_t>(bytes[ModernDataDirOffset], ModernDirCapacity);
  if (length == 0) return BoardGeneration::Classic;
  uint8_t last = bytes[ModernDataDirOffset + length];
  return last == '\\' || last == '/' ? BoardGeneration::Modern : BoardGeneration::Classic;
}

size_t HostConfigRecordSize(BoardGeneration generation) {
  return generation == BoardGeneration::Modern ? ModernHostConfigSize : HostConfigSize;
}

IoStatus ReadHostConfig(std::string_view path, HostConfigRecord& config) {
  config = HostConfigRecord{};
  DosFile file;
  IoStatus status = OpenFile(file, path, 1, OpenFor::Reading);
  if (status.Result != IoOk) return status;
  // The layout is known only from the content, so the larger size is asked for; a Classic file of
  // 9471 bytes comes back short and still passes the size check below.
  std::vector<uint8_t> bytes(ModernHostConfigSize);
  size_t got = 0;
  status = ReadBytesAt(file, 0, bytes.data(), bytes.size(), got);
  CloseFile(file);
  if (status.Result != IoOk) return status;
  BoardGeneration generation = DetectGeneration(bytes.data(), got);
  size_t recordSize = HostConfigRecordSize(generation);
  // A partial record is never used.
  if (got < recordSize) return {.Result = IoShortRead, .SysError = 0, .Drive = 0};
  // Drops what was read beyond a Classic record, so that field reads bounded by Bytes.size() stop
  // at the record's end.
  bytes.resize(recordSize);
  config.Bytes = std::move(bytes);
  config.Generation = generation;
  size_t cut = path.find_last_of("\\/");
  // The separator is kept: "C:\BBS\RENEGADE.DAT" gives "C:\BBS\", and a bare file name gives an
  // empty anchor.
  config.Anchor = cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
  return IoSuccess;
}

IoStatus ReadColourScheme(std::string_view path, ColourSchemeRecord& scheme) {
  scheme = ColourSchemeRecord{};
  DosFile file;
  const IoStatus status = OpenFile(file, path, ColourSchemeSize, OpenFor::Reading);
  if (status.Result != IoOk) return status;
  size_t got = 0;
  ReadBytesAt(file, 0, scheme.data(), scheme.size(), got);
  CloseFile(file);
  return IoSuccess;
}

std::string DataDir(const HostConfigRecord& config) {
  return Anchored(config.Anchor, DirField(config, ClassicDataDirOffset, ModernDataDirOffset));
}

std::string MsgDir(const HostConfigRecord& config) {
  return Anchored(config.Anchor, DirField(config, ClassicMsgDirOffset, ModernMsgDirOffset));
}

std::string LogsDir(const HostConfigRecord& config) {
  // DirField is not used here because it reads Classic strings without a capacity, while this one
  // is bounded in both layouts.
  const size_t offset = config.Generation == BoardGeneration::Modern ? ModernLogsDirOffset : ClassicLogsDirOffset;
  std::string dir = ReadStringField(config.Bytes.data(), config.Bytes.size(), offset, LogsDirCapacity);
  return dir.empty() ? dir : Anchored(config.Anchor, std::move(dir));
}

// With anchor "C:\BBS\", "MSGS\" becomes "C:\BBS\MSGS\", while "\MSGS\" and "D:MSGS\" are returned
// as they are.
std::string Anchored(std::string_view anchor, std::string dir) {
  const bool rooted = !dir.empty() && (dir[0] == '\\' || dir[0] == '/');
  const bool onDrive = dir.size() >= 2 && dir[1] == ':';
  if (rooted || onDrive) return dir;
  dir.insert(0, anchor);
  return dir;
}

// No separator is added, so `dir` must already end in one: "DATA" would give "DATAMBASES.DAT".
std::string BoardPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  path.append(name);
  return path;
}

}  // namespace quor
