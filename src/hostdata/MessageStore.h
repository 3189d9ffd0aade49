// The base list (MBASES.DAT) and a base's message store: the header records
// (.HDR) and the text file (.dat). Records are kept as the bytes read; the
// fields are read at their offsets, never past the record. Draws nothing.
#pragma once
#include <array>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostdata/HostConfig.h"
#include "platform/NameTable.h"
#include "platform/SharedFiles.h"

namespace quor {

constexpr size_t ClassicBaseRecordSize = 272;
constexpr size_t ModernBaseRecordSize = 413;
constexpr size_t HeaderSize = 326;
constexpr size_t StatusFlagsOffset = 257;
// The most of a message's text that is loaded and shown.
constexpr size_t TextBufferSize = 65520;

// StatusFlags bits.
constexpr uint8_t StatusDel = 1;
constexpr uint8_t StatusSent = 2;
constexpr uint8_t StatusUnv = 4;
constexpr uint8_t StatusPmt = 8;
constexpr uint8_t StatusMci = 16;
constexpr uint8_t StatusNetm = 32;
constexpr uint8_t StatusPvt = 64;
constexpr uint8_t StatusFwd = 128;

struct MessageBaseRecord {
  std::vector<uint8_t> Bytes;  // one record of MBASES.DAT as read
};

struct MessageHeader {
  std::array<uint8_t, HeaderSize> Bytes;
};

size_t BaseRecordSize(BoardGeneration generation);
// MBASES.DAT in the board's data directory.
std::string BaseListPath(const HostConfigRecord& config);
// The file stems taken so far, each once, by their letters without regard
// to case (a list of many bases looks one up per base): in one block, no
// allocation per stem.
struct StemTable {
  NameTable Stems;
  bool EmptyTaken = false;  // "" is no name a NameTable holds
};

// Adds the stem; false when it was there already.
bool TakeStem(StemTable& table, std::string_view stem);

// The base list as the scan walks it. Bases are known by their file stem:
// the next base is the first in list order whose stem (letters without
// regard to case) has not been taken yet in this run, and MBASES.DAT is read
// again from its first record whenever it changed since it was read (its
// size, its modification time, or another file at its path). So a base the
// board adds meanwhile is reviewed, one it removes is not, and none twice.
// A list that had stood unchanged a while, or whose every change the
// system tells, is read ahead in large blocks, believed while it looks the
// same (no change told); one changed just now is read a record at a time,
// each when it is needed.
struct BaseListWalk {
  DosFile File;
  FileIdentity Seen;  // the list as it stood when it was opened
  // Where the system tells of every change to the list, the mark from
  // which on it does (0: none); Looked: the path has been looked at since.
  uint64_t Mark = 0;
  bool Looked = false;
  int64_t Next;       // the record to look at next
  StemTable Taken;
  std::vector<uint8_t> Block;  // records read ahead
  int64_t BlockFirst = 0;
  size_t BlockCount = 0;
};

// Opens MBASES.DAT for reading, sharing everything, with the record size of
// the board's generation.
IoStatus StartBaseList(BaseListWalk& list, const HostConfigRecord& config);
// The next base not yet taken into `base`; `found` false at the list's end,
// where trailing bytes that do not fill a record are no base.
IoStatus NextBase(BaseListWalk& list, const HostConfigRecord& config, MessageBaseRecord& base, bool& found);
std::string BaseName(const MessageBaseRecord& base);
std::string BaseFile(const MessageBaseRecord& base);
// A BaseFile that is a plain file stem: no separator, drive colon, control
// character, and not "." or "..". Only such a stem is joined to MsgDir.
bool IsPlainStem(std::string_view baseFile);
// One of the base's files in the message directory: "" when BaseFile is
// not a plain stem, so that it names no file of the board's.
std::string BaseFilePath(const HostConfigRecord& config, const MessageBaseRecord& base,
                         std::string_view extension);
// The same built into `path` (its room used again) from the message
// directory as MsgDir gives it, kept by a walk that names every base's
// files; false, `path` empty, where BaseFile is not a plain stem.
bool BuildBaseFilePath(std::string& path, const std::string& msgDir, const MessageBaseRecord& base,
                       std::string_view extension);
// A header whose bytes a lock can name: only such a header is offered,
// since it could not be written under its own lock.
bool HeaderLockable(int64_t index);

std::string FromName(const MessageHeader& header);
std::string ToName(const MessageHeader& header);
int32_t TextPosition(const MessageHeader& header);
uint16_t TextSize(const MessageHeader& header);
int32_t PDate(const MessageHeader& header);
// PDate as the board stamps it: seconds since 1970 counted on the board's
// own clock, which knows no time zone (a DOS clock), so the date and time
// it gives are the board's local ones: "YYYY-MM-DD HH:MM".
std::string PostDateText(int32_t pdate);
uint8_t Day(const MessageHeader& header);
uint8_t StatusFlags(const MessageHeader& header);
void SetStatusFlags(MessageHeader& header, uint8_t flags);
uint16_t NumReplies(const MessageHeader& header);
std::string Subject(const MessageHeader& header);
std::string ODate(const MessageHeader& header);

// A message's text as loaded: the bytes that came, and the outcome of the
// step that failed (IoOk when none did) with the path of the text file.
struct TextLoad {
  IoStatus Status;
  std::string Path;
  std::string HostPath;  // where the path led on this machine
  uint16_t Length;
};

// Opens MsgDir + BaseFile + ".dat" for reading and reads the header's text
// run into `buffer` (at most TextBufferSize bytes). The open and the read
// stop at the first that fails; a position of 0 or below names no byte of
// the file, so the text is empty.
TextLoad LoadMessageText(const HostConfigRecord& config, const MessageHeader& header,
                         const MessageBaseRecord& base, uint8_t* buffer);

// A message as a decision knows it: what the board's pack keeps of it. Its
// text's size, date, sender, recipient and subject, and a digest of its
// text's bytes (the pack copies them byte for byte; an edit changes them).
// Two records with equal identities can't be told apart: a message posted
// twice.
struct MessageIdentity {
  uint16_t TextSize;
  int32_t PDate;
  std::string FromName;
  std::string ToName;
  std::string Subject;
  uint64_t TextDigest;
  bool operator==(const MessageIdentity&) const = default;
};

// The header's five fields, with no digest yet (0).
MessageIdentity IdentityFields(const MessageHeader& header);
// Whether the header holds the identity's five fields: the numbers are
// compared first, so that most other records cost no string.
bool SameFields(const MessageHeader& header, const MessageIdentity& identity);
// For tables of identities.
size_t IdentityHash(const MessageIdentity& identity);
struct IdentityHasher {
  size_t operator()(const MessageIdentity& identity) const { return IdentityHash(identity); }
};

// The digest of a text run's bytes.
uint64_t DigestOfText(const uint8_t* bytes, size_t count);
// The header's text run read from the text file at `textPath` as it stands
// (the run's bytes only, at most 65535) and its digest. A text file that is
// missing, or ends before the run, gives the digest of what is there; the
// outcome tells whether all of the run was there.
struct TextDigest {
  IoStatus Status;
  uint64_t Digest;
  bool Whole;  // the file held every byte of the run
};
TextDigest ReadTextDigest(const std::string& textPath, const MessageHeader& header);
// The header's identity with the digest of its text read from `textPath`.
MessageIdentity IdentityOf(const MessageHeader& header, const std::string& textPath);

// The record of an open header file nearest to record `from` (counted from
// 0) that `wanted` takes: from `from` down to the first record, then up from
// `from`; -1 when none does or a read failed (`status` then tells). The file
// may be opened with records of any size.
using RecordTest = std::function<bool(int64_t index, const MessageHeader& header)>;
int64_t FindNearestRecord(const DosFile& file, int64_t from, const RecordTest& wanted, IoStatus& status);

}  // namespace quor
