// The base list's records and a base's message headers, read field by field
// from the bytes the board wrote, and a message's text loaded; nothing here
// reads past a record.
#include "hostdata/MessageStore.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "hostdata/Fields.h"
#include "platform/DosPaths.h"

namespace quor {

namespace {

constexpr size_t BaseNameOffset = 0;
constexpr size_t BaseFileOffset = 41;
constexpr size_t NameBlockSize = 122;
constexpr size_t NameInBlock = 77;
constexpr size_t TextPositionOffset = 244;
constexpr size_t TextSizeOffset = 248;
constexpr size_t PDateOffset = 252;
constexpr size_t DayOffset = 256;
constexpr size_t NumRepliesOffset = 258;
constexpr size_t SubjectOffset = 260;
constexpr size_t ODateOffset = 301;
constexpr size_t ShortStringCapacity = 40;  // string[40]
// The base list read ahead: about 128 KiB, whole records only.
constexpr size_t BaseListBlockBytes = 128 * 1024;
// Bases from which on a list is watched: below, a look before each costs
// less than setting up the watch.
constexpr int64_t WatchedListLeast = 64;
// Bases the table of stems is first made with room for, at most.
constexpr int64_t MostBasesExpected = 1 << 20;

uint16_t ReadU16(const MessageHeader& header, size_t offset) {
  return static_cast<uint16_t>(header.Bytes[offset] | (header.Bytes[offset + 1] << 8));
}

int32_t ReadI32(const MessageHeader& header, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(header.Bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(value);
}

std::string HeaderString(const MessageHeader& header, size_t offset, size_t capacity) {
  return ReadStringField(header.Bytes.data(), header.Bytes.size(), offset, capacity);
}

// BaseFile as the record holds it.
std::string_view BaseFileField(const MessageBaseRecord& base) {
  return StringFieldView(base.Bytes.data(), base.Bytes.size(), BaseFileOffset, UnboundedString);
}

}  // namespace

size_t BaseRecordSize(BoardGeneration generation) {
  return generation == BoardGeneration::Modern ? ModernBaseRecordSize : ClassicBaseRecordSize;
}

std::string BaseListPath(const HostConfigRecord& config) {
  return BoardPath(DataDir(config), "MBASES.DAT");
}

bool TakeStem(StemTable& table, std::string_view stem) {
  // As the board's file system knows it: letters without case.
  if (stem.empty()) return !std::exchange(table.EmptyTaken, true);
  return AddNewName(table.Stems, stem, ListedKind::Unknown);
}

IoStatus StartBaseList(BaseListWalk& list, const HostConfigRecord& config) {
  if (IsOpen(list.File)) CloseFile(list.File);
  list.Next = 0;
  list.BlockCount = 0;
  const IoStatus status = OpenFile(list.File, BaseListPath(config),
                                   static_cast<uint32_t>(BaseRecordSize(config.Generation)), OpenFor::Reading);
  // A list of many bases is watched rather than looked at before each: from
  // before the handle is looked at, the path looked at once after that,
  // should another list have been put there meanwhile.
  list.Seen = IdentityOf(list.File);
  const int64_t bases = list.Seen.Size / static_cast<int64_t>(list.File.RecordSize);
  const bool many = bases >= WatchedListLeast;
  // Room for every base of the list, so that the table is not made anew as
  // it grows (a size from the file, which may say anything: a bound).
  if (list.Taken.Stems.Slots.empty()) {
    ClearNames(list.Taken.Stems, static_cast<size_t>(std::clamp<int64_t>(bases, 0, MostBasesExpected)));
  }
  list.Mark = status.Result == IoOk && many ? WatchPath(list.File.HostPath) : 0;
  list.Looked = false;
  if (list.Mark != 0) list.Seen = IdentityOf(list.File);
  return status;
}

IoStatus NextBase(BaseListWalk& list, const HostConfigRecord& config, MessageBaseRecord& base, bool& found) {
  found = false;
  // Missing for a moment (a new list being renamed in), it is read on as it was.
  const bool watched = list.Looked && list.Mark != 0;
  if (!watched || !PathUnchangedSince(list.File.HostPath, list.Mark)) {
    const FileIdentity now = IdentityAtPath(list.File.HostPath);
    // A change the system told of is one whatever the times say (a write
    // within their grain).
    const bool changed = watched || !SameFile(now, list.Seen) || now.Size != list.Seen.Size ||
                         now.ModifiedNs != list.Seen.ModifiedNs;
    list.Looked = true;
    if (now.Exists && changed) {
      if (IoStatus status = StartBaseList(list, config); status.Result != IoOk) return status;
    }
  }
  const size_t recordSize = list.File.RecordSize;
  for (;; ++list.Next) {
    if (list.Next < list.BlockFirst || list.Next >= list.BlockFirst + static_cast<int64_t>(list.BlockCount)) {
      // A list that had stood unchanged a while is read ahead, no further than
      // it reached when looked at. One changed just now could change again
      // within the grain of its times, unseen: it is read a record at a time,
      // each when it is needed.
      const int64_t held = list.Seen.Size / static_cast<int64_t>(recordSize) - list.Next;
      const auto most = static_cast<int64_t>(BaseListBlockBytes / recordSize);
      const bool believed = list.Mark != 0 || StoodUnchanged(list.Seen);
      const auto records = static_cast<size_t>(believed ? std::clamp<int64_t>(held, 1, most) : 1);
      list.Block.resize(records * recordSize);
      size_t got = 0;
      const IoStatus status = ReadRecordsAt(list.File, list.Next, list.Block.data(), records, got);
      list.BlockFirst = list.Next;
      list.BlockCount = status.Result == IoOk ? got : 0;
      if (list.BlockCount == 0) return status;
    }
    const auto record = list.Block.begin() + (list.Next - list.BlockFirst) * static_cast<int64_t>(recordSize);
    base.Bytes.assign(record, record + static_cast<int64_t>(recordSize));
    if (TakeStem(list.Taken, BaseFileField(base))) break;
  }
  ++list.Next;
  found = true;
  return IoSuccess;
}

std::string BaseName(const MessageBaseRecord& base) {
  return ReadStringField(base.Bytes.data(), base.Bytes.size(), BaseNameOffset, ShortStringCapacity);
}

std::string BaseFile(const MessageBaseRecord& base) {
  return std::string(BaseFileField(base));
}

std::string BaseFilePath(const HostConfigRecord& config, const MessageBaseRecord& base,
                         std::string_view extension) {
  std::string path;
  BuildBaseFilePath(path, MsgDir(config), base, extension);
  return path;
}

bool BuildBaseFilePath(std::string& path, const std::string& msgDir, const MessageBaseRecord& base,
                       std::string_view extension) {
  const std::string_view stem = BaseFileField(base);
  if (!IsPlainStem(stem)) {
    path.clear();
    return false;
  }
  // The directory kept from the last base's path where it is there.
  if (path.size() < msgDir.size() || path.compare(0, msgDir.size(), msgDir) != 0) path.assign(msgDir);
  path.resize(msgDir.size());
  path.append(stem).append(extension);
  return true;
}

bool HeaderLockable(int64_t index) {
  return (index + 1) * static_cast<int64_t>(HeaderSize) <= static_cast<int64_t>(UINT32_MAX);
}

bool IsPlainStem(std::string_view baseFile) {
  if (baseFile.empty() || baseFile == "." || baseFile == "..") return false;
  for (char c : baseFile) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '/' || c == '\\' || c == ':' || byte < 32 || byte == 127) return false;
  }
  return true;
}

std::string FromName(const MessageHeader& header) {
  return HeaderString(header, NameInBlock, UnboundedString);
}

std::string ToName(const MessageHeader& header) {
  return HeaderString(header, NameBlockSize + NameInBlock, UnboundedString);
}

int32_t TextPosition(const MessageHeader& header) {
  return ReadI32(header, TextPositionOffset);
}

uint16_t TextSize(const MessageHeader& header) {
  return ReadU16(header, TextSizeOffset);
}

int32_t PDate(const MessageHeader& header) {
  return ReadI32(header, PDateOffset);
}

std::string PostDateText(int32_t pdate) {
  // Days to a civil date, proleptic Gregorian, for dates before 1970 too.
  const int64_t seconds = pdate;
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t inDay = seconds - days * 86400;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;  // months from March
  const int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(inDay / 3600),
                static_cast<long long>(inDay % 3600 / 60));
  return text;
}

uint8_t Day(const MessageHeader& header) {
  return header.Bytes[DayOffset];
}

uint8_t StatusFlags(const MessageHeader& header) {
  return header.Bytes[StatusFlagsOffset];
}

void SetStatusFlags(MessageHeader& header, uint8_t flags) {
  header.Bytes[StatusFlagsOffset] = flags;
}

uint16_t NumReplies(const MessageHeader& header) {
  return ReadU16(header, NumRepliesOffset);
}

std::string Subject(const MessageHeader& header) {
  return HeaderString(header, SubjectOffset, ShortStringCapacity);
}

std::string ODate(const MessageHeader& header) {
  return HeaderString(header, ODateOffset, UnboundedString);
}

TextLoad LoadMessageText(const HostConfigRecord& config, const MessageHeader& header,
                         const MessageBaseRecord& base, uint8_t* buffer) {
  const std::string stem = BaseFile(base);
  TextLoad load{IoSuccess, BoardPath(MsgDir(config) + stem, ".dat"), {}, 0};
  // Never joined to the message directory: such a base has no files.
  if (!IsPlainStem(stem)) {
    load.Status = {IoFileNotFound, 0, 0};
    return load;
  }
  DosFile file;
  load.Status = OpenFile(file, load.Path, 1, OpenFor::Reading);
  load.HostPath = file.HostPath;
  const int32_t position = TextPosition(header);
  if (load.Status.Result == IoOk && position > 0) {
    const size_t wanted = std::min<size_t>(TextSize(header), TextBufferSize);
    size_t got = 0;
    load.Status = ReadBytesAt(file, static_cast<int64_t>(position) - 1, buffer, wanted, got);
    load.Length = static_cast<uint16_t>(got);
  }
  if (IsOpen(file)) CloseFile(file);
  return load;
}

MessageIdentity IdentityFields(const MessageHeader& header) {
  return {.TextSize = TextSize(header),
          .PDate = PDate(header),
          .FromName = FromName(header),
          .ToName = ToName(header),
          .Subject = Subject(header),
          .TextDigest = 0};
}

bool SameFields(const MessageHeader& header, const MessageIdentity& identity) {
  return TextSize(header) == identity.TextSize && PDate(header) == identity.PDate &&
         FromName(header) == identity.FromName && ToName(header) == identity.ToName &&
         Subject(header) == identity.Subject;
}

size_t IdentityHash(const MessageIdentity& identity) {
  const std::hash<std::string> text;
  size_t hash = static_cast<size_t>(identity.TextDigest);
  for (const size_t part : {static_cast<size_t>(identity.TextSize), static_cast<size_t>(identity.PDate),
                            text(identity.FromName), text(identity.ToName), text(identity.Subject)}) {
    hash = (hash ^ part) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  }
  return hash;
}

uint64_t DigestOfText(const uint8_t* bytes, size_t count) {
  // FNV-1a, 64 bits, over the bytes and then their count.
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  for (int i = 0; i < 8; ++i) hash = (hash ^ ((count >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
  return hash;
}

TextDigest ReadTextDigest(const std::string& textPath, const MessageHeader& header) {
  std::vector<uint8_t> run(TextSize(header));
  size_t got = 0;
  IoStatus status = IoSuccess;
  const int32_t position = TextPosition(header);
  if (!textPath.empty() && position > 0 && !run.empty()) {
    DosFile file;
    status = OpenFile(file, textPath, 1, OpenFor::Reading);
    if (status.Result == IoOk) status = ReadBytesAt(file, static_cast<int64_t>(position) - 1, run.data(), run.size(), got);
    if (IsOpen(file)) CloseFile(file);
  }
  const bool whole = status.Result == IoOk && got == run.size() && (position > 0 || run.empty());
  return {.Status = status, .Digest = DigestOfText(run.data(), got), .Whole = whole};
}

MessageIdentity IdentityOf(const MessageHeader& header, const std::string& textPath) {
  MessageIdentity identity = IdentityFields(header);
  identity.TextDigest = ReadTextDigest(textPath, header).Digest;
  return identity;
}

int64_t FindNearestRecord(const DosFile& file, int64_t from, const RecordTest& wanted, IoStatus& status) {
  // Records compared per read: few reads, and a block that stays in cache.
  constexpr int64_t BlockRecords = 256;
  std::vector<uint8_t> block(BlockRecords * HeaderSize);
  MessageHeader candidate{};
  status = IoSuccess;
  const int64_t count = FileSizeBytes(file) / static_cast<int64_t>(HeaderSize);
  if (count == 0) return -1;
  from = std::clamp<int64_t>(from, 0, count - 1);
  const auto read = [&](int64_t first, int64_t records) -> int64_t {
    size_t got = 0;
    status = ReadBytesAt(file, first * static_cast<int64_t>(HeaderSize), block.data(),
                         static_cast<size_t>(records) * HeaderSize, got);
    return status.Result == IoOk ? static_cast<int64_t>(got / HeaderSize) : -1;
  };
  const auto matches = [&](int64_t first, int64_t k) {
    std::copy_n(block.data() + k * static_cast<int64_t>(HeaderSize), HeaderSize, candidate.Bytes.data());
    return wanted(first + k, candidate);
  };
  // Down to the first record: the board's pack only moves messages towards
  // the start, so the copy nearest below is the one that moved.
  for (int64_t end = from + 1; end > 0; end -= BlockRecords) {
    const int64_t first = std::max<int64_t>(0, end - BlockRecords);
    const int64_t got = read(first, end - first);
    if (got < 0) return -1;
    for (int64_t k = got - 1; k >= 0; --k) {
      if (matches(first, k)) return first + k;
    }
  }
  // Then up from the offered place: the base written again in another order.
  for (int64_t first = from + 1;; first += BlockRecords) {
    const int64_t got = read(first, BlockRecords);
    if (got < 0) return -1;
    for (int64_t k = 0; k < got; ++k) {
      if (matches(first, k)) return first + k;
    }
    if (got < BlockRecords) return -1;
  }
}

}  // namespace quor
