// A second process on a board's files, standing in for another node of the
// board, or for the board's own upkeep, while Quor runs:
//   quor-BoardPeer append HDR STATUS SUBJECT   appends one header record
//   quor-BoardPeer replies HDR K N             sets NumReplies of record K
//   quor-BoardPeer flags HDR K S               sets StatusFlags of record K
//   quor-BoardPeer remove HDR K [rename]       removes record K: the later
//       records moved up in place and the file cut, or (rename) a new file
//       without it renamed over the old one
//   quor-BoardPeer pack HDR DAT [hold]         the board's pack of one base:
//       the headers marked deleted (or whose text lies outside DAT) dropped,
//       the kept texts copied into STEM.DA1 and the kept headers into
//       STEM.HD2 with their new TextPosition, then DAT -> STEM.DA3,
//       STEM.DA1 -> DAT, HDR -> STEM.HD3, STEM.HD2 -> HDR, and STEM.HD3 and
//       STEM.DA3 erased; with "hold" it says "between" when HDR is gone and
//       waits for its standing input to close before the last rename; with
//       "copying" it says "copied" once STEM.HD2 and STEM.DA1 are written
//       and waits, its copy held open, for its standing input to close
//       before the renames. Says "packed" at the end; a base with nothing
//       deleted is left alone.
//   quor-BoardPeer renameafter FROM TO MS     the pack's last rename, made MS ms
//       after it starts
//   quor-BoardPeer rmw HDR K                   a node's whole-record write:
//       record K read, "read" said, and once its standing input closes the
//       326 bytes as read written back over it
//   quor-BoardPeer trim HDR K                  the pack's trimming of a base
//       past its maximum: record K rewritten whole, in place, with its
//       status set to deleted alone
//   quor-BoardPeer edit HDR DAT K TEXT         an edit of message K: TEXT as a
//       new one-line run at DAT's end, K's TextPosition and TextSize changed
//   quor-BoardPeer reverse HDR                 the base written again, in place,
//       in the reverse order
//   quor-BoardPeer bases LIST remove K | insert K NAME STEM   MBASES.DAT
//       (records of 272 bytes) written again in place without record K, or
//       with a new base before it
//   quor-BoardPeer copy HDR                   replaces HDR by a copy of itself,
//       renamed over it
//   quor-BoardPeer lockcopy HDR                locks the whole of HDR, says
//       "locked", and once its standard input closes keeps the old file as
//       HDR.OLD, renames a copy over HDR, says "renamed" and only then lets
//       go of the old file's lock
//   quor-BoardPeer lock HDR K MS [ofd|classic] [NEW] locks record K's 326
//       bytes, says "locked", holds the lock for MS ms (-1: until its standard
//       input closes), then says "held S" (S: record K's status byte at the end of
//       the hold, as on disk), writes NEW as that byte if given, and lets go;
//       K of -1 locks the whole file (S, NEW: record 0's byte).
//   quor-BoardPeer log LOG TEXT                another node writing its sysop
//       log: lines "   TEXT N^1" CR LF, N from 0, each appended with an open,
//       one write and a close of its own; says "logging" after the first
//       and goes on until its standing input closes, then says "logged N"
// Records count from 0. Exit code 0, or 1 with a line on standard error.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/BoardWriter.h"

namespace {

constexpr off_t HeaderBytes = 326;
constexpr off_t StatusOffset = 257;
constexpr off_t RepliesOffset = 258;
constexpr size_t TextPositionOffset = 244;
constexpr size_t TextSizeOffset = 248;

int Fail(const char* what) {
  std::fprintf(stderr, "quor-BoardPeer: %s: %s\n", what, std::strerror(errno));
  return 1;
}

bool WriteAll(int fd, const void* data, size_t size, off_t offset) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int Append(const char* path, int status, const char* subject) {
  quor::test::HeaderSpec layout;
  layout.FromName = "Peer Node";
  layout.ToName = "All";
  layout.Subject = subject;
  layout.StatusFlags = static_cast<uint8_t>(status);
  layout.TextPosition = 1;
  layout.TextSize = 0;
  auto record = quor::test::MakeHeader(layout);
  int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  bool ok = true;
  size_t done = 0;
  while (ok && done < record.size()) {
    ssize_t n = write(fd, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  close(fd);
  return ok ? 0 : Fail("write");
}

int Replies(const char* path, long k, long n) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  uint8_t bytes[2] = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)};
  bool ok = WriteAll(fd, bytes, sizeof bytes, k * HeaderBytes + RepliesOffset);
  close(fd);
  return ok ? 0 : Fail("write");
}

int Flags(const char* path, long k, long flags) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  uint8_t byte = static_cast<uint8_t>(flags);
  bool ok = WriteAll(fd, &byte, 1, k * HeaderBytes + StatusOffset);
  close(fd);
  return ok ? 0 : Fail("write");
}

bool ReadWhole(const char* path, std::vector<uint8_t>& bytes) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return n == 0;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

bool WriteNew(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = bytes.empty() || WriteAll(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  return ok;
}

// The file written again whole, in place, from its first byte.
int Rewrite(const char* path, const std::vector<uint8_t>& bytes) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  bool ok = bytes.empty() || WriteAll(fd, bytes.data(), bytes.size(), 0);
  ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  close(fd);
  return ok ? 0 : Fail("write");
}

// Writes a new file beside the old one and renames it over it: the old
// file's readers keep the old one.
int RenameOver(const char* path, const std::vector<uint8_t>& bytes) {
  const std::string fresh = std::string(path) + ".new";
  if (!WriteNew(fresh, bytes)) return Fail("write");
  if (rename(fresh.c_str(), path) != 0) return Fail("rename");
  return 0;
}

// The file's bytes and where record K starts in them; false (told) when
// the file can't be read or holds no whole record K.
bool ReadWithRecord(const char* path, long k, std::vector<uint8_t>& bytes, size_t& from) {
  if (!ReadWhole(path, bytes)) return Fail("read") == 0;
  from = static_cast<size_t>(k) * HeaderBytes;
  if (k >= 0 && from + HeaderBytes <= bytes.size()) return true;
  errno = EINVAL;
  return Fail("no such record") == 0;
}

int Remove(const char* path, long k, bool byRename) {
  std::vector<uint8_t> bytes;
  size_t from = 0;
  if (!ReadWithRecord(path, k, bytes, from)) return 1;
  bytes.erase(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + HeaderBytes));
  return byRename ? RenameOver(path, bytes) : Rewrite(path, bytes);
}

int Copy(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes)) return Fail("read");
  return RenameOver(path, bytes);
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
std::string Sibling(const std::string& path, const char* extension) {
  const size_t dot = path.rfind('.');
  return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

void WaitForInputToClose() {
  char byte;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
}

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

int Pack(const std::string& hdr, const std::string& dat, bool hold, bool copying) {
  std::vector<uint8_t> headers, texts;
  if (!ReadWhole(hdr.c_str(), headers) || !ReadWhole(dat.c_str(), texts)) return Fail("read");
  const size_t count = headers.size() / HeaderBytes;
  bool anyDeleted = false;
  for (size_t k = 0; k < count; ++k) anyDeleted = anyDeleted || (headers[k * HeaderBytes + StatusOffset] & 1) != 0;
  if (!anyDeleted) {
    Say("packed");
    return 0;
  }
  std::vector<uint8_t> keptHeaders, keptTexts;
  for (size_t k = 0; k < count; ++k) {
    uint8_t* record = headers.data() + k * HeaderBytes;
    const int32_t position = static_cast<int32_t>(GetLe(record + TextPositionOffset, 4));
    const uint32_t size = GetLe(record + TextSizeOffset, 2);
    const bool outside = position < 1 || static_cast<uint64_t>(position) - 1 + size > texts.size();
    if ((record[StatusOffset] & 1) != 0 || outside) continue;
    PutLe(record + TextPositionOffset, static_cast<uint32_t>(keptTexts.size() + 1), 4);
    keptTexts.insert(keptTexts.end(), texts.begin() + (position - 1), texts.begin() + (position - 1 + size));
    keptHeaders.insert(keptHeaders.end(), record, record + HeaderBytes);
  }
  const std::string da1 = Sibling(dat, "DA1"), da3 = Sibling(dat, "DA3");
  const std::string hd2 = Sibling(hdr, "HD2"), hd3 = Sibling(hdr, "HD3");
  if (!WriteNew(da1, keptTexts) || !WriteNew(hd2, keptHeaders)) return Fail("write");
  if (copying) {
    // As the board's pack stands while it copies: its copy open.
    const int copy = open(hd2.c_str(), O_RDWR | O_CLOEXEC);
    Say("copied");
    WaitForInputToClose();
    if (copy >= 0) close(copy);
  }
  if (rename(dat.c_str(), da3.c_str()) != 0 || rename(da1.c_str(), dat.c_str()) != 0 ||
      rename(hdr.c_str(), hd3.c_str()) != 0) {
    return Fail("rename");
  }
  if (hold) {
    Say("between");
    WaitForInputToClose();
  }
  if (rename(hd2.c_str(), hdr.c_str()) != 0) return Fail("rename");
  unlink(hd3.c_str());
  unlink(da3.c_str());
  Say("packed");
  return 0;
}

int ReadModifyWrite(const char* path, long k) {
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  uint8_t record[HeaderBytes];
  if (pread(fd, record, sizeof record, k * HeaderBytes) != HeaderBytes) return Fail("read");
  close(fd);
  Say("read");
  WaitForInputToClose();
  fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  const bool ok = WriteAll(fd, record, sizeof record, k * HeaderBytes);
  close(fd);
  return ok ? 0 : Fail("write");
}

int Trim(const char* path, long k) {
  std::vector<uint8_t> bytes;
  size_t from = 0;
  if (!ReadWithRecord(path, k, bytes, from)) return 1;
  const auto first = bytes.begin() + static_cast<long>(from);
  std::vector<uint8_t> record(first, first + HeaderBytes);
  record[StatusOffset] = 1;
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  bool ok = WriteAll(fd, record.data(), record.size(), static_cast<off_t>(from));
  close(fd);
  return ok ? 0 : Fail("write");
}

int Edit(const char* hdr, const char* dat, long k, const std::string& text) {
  std::vector<uint8_t> texts;
  if (!ReadWhole(dat, texts)) return Fail("read");
  const std::string line = std::string(1, static_cast<char>(text.size())) + text;
  const std::vector<uint8_t> run(line.begin(), line.end());
  uint8_t fields[6];
  PutLe(fields, static_cast<uint32_t>(texts.size() + 1), 4);
  PutLe(fields + 4, static_cast<uint32_t>(run.size()), 2);
  int fd = open(dat, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  bool ok = WriteAll(fd, run.data(), run.size(), static_cast<off_t>(texts.size()));
  close(fd);
  fd = open(hdr, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  ok = ok && WriteAll(fd, fields, sizeof fields, k * HeaderBytes + TextPositionOffset);
  close(fd);
  return ok ? 0 : Fail("write");
}

int Reverse(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes)) return Fail("read");
  const size_t count = bytes.size() / HeaderBytes;
  std::vector<uint8_t> reversed;
  for (size_t k = count; k > 0; --k) {
    reversed.insert(reversed.end(), bytes.begin() + static_cast<long>((k - 1) * HeaderBytes),
                    bytes.begin() + static_cast<long>(k * HeaderBytes));
  }
  return Rewrite(path, reversed);
}

int Bases(const char* path, const std::string& change, long k, const char* name, const char* stem) {
  constexpr size_t RecordBytes = quor::test::ClassicBaseBytes;
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes)) return Fail("read");
  const size_t at = static_cast<size_t>(k) * RecordBytes;
  if (at > bytes.size() || (change == "remove" && at + RecordBytes > bytes.size())) {
    errno = EINVAL;
    return Fail("no such record");
  }
  if (change == "remove") {
    bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + RecordBytes));
  } else {
    const auto record = quor::test::MakeBaseRecord(quor::BoardGeneration::Classic, name, stem);
    bytes.insert(bytes.begin() + static_cast<long>(at), record.begin(), record.end());
  }
  return Rewrite(path, bytes);
}

int LockCopy(const char* path) {
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLKW, &lock) != 0) return Fail("lock");
  Say("locked");
  WaitForInputToClose();
  if (link(path, (std::string(path) + ".OLD").c_str()) != 0) return Fail("link");
  if (Copy(path) != 0) return 1;
  Say("renamed");
  close(fd);
  return 0;
}

int Lock(const char* path, long k, int ms, bool classic, int newStatus) {
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // The whole file, as a board's own tools may lock it.
  lock.l_start = k < 0 ? 0 : k * HeaderBytes;
  lock.l_len = k < 0 ? 0 : HeaderBytes;
  if (k < 0) k = 0;
  if (fcntl(fd, classic ? F_SETLKW : F_OFD_SETLKW, &lock) != 0) return Fail("lock");
  std::printf("locked\n");
  std::fflush(stdout);

  if (ms >= 0) {
    timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  } else {
    // Until the one who started us closes our input.
    WaitForInputToClose();
  }

  uint8_t status = 0;
  if (pread(fd, &status, 1, k * HeaderBytes + StatusOffset) != 1) return Fail("read");
  std::printf("held %d\n", status);
  std::fflush(stdout);
  if (newStatus >= 0) {
    const uint8_t byte = static_cast<uint8_t>(newStatus);
    if (!WriteAll(fd, &byte, 1, k * HeaderBytes + StatusOffset)) return Fail("write");
  }
  lock.l_type = F_UNLCK;
  fcntl(fd, classic ? F_SETLK : F_OFD_SETLK, &lock);
  close(fd);
  return 0;
}

int Log(const char* path, const char* text) {
  long n = 0;
  for (;; ++n) {
    const std::string line = "   " + std::string(text) + " " + std::to_string(n) + "^1\r\n";
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Fail("open");
    const ssize_t wrote = write(fd, line.data(), line.size());
    close(fd);
    if (wrote != static_cast<ssize_t>(line.size())) return Fail("write");
    if (n == 0) Say("logging");
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) > 0) break;
  }
  std::printf("logged %ld\n", n + 1);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "append" && argc == 5) return Append(argv[2], std::atoi(argv[3]), argv[4]);
  if (command == "replies" && argc == 5) return Replies(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (command == "flags" && argc == 5) return Flags(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (command == "remove" && (argc == 4 || argc == 5)) {
    return Remove(argv[2], std::atol(argv[3]), argc == 5 && std::string(argv[4]) == "rename");
  }
  if (command == "pack" && (argc == 4 || argc == 5)) {
    return Pack(argv[2], argv[3], argc == 5 && std::string(argv[4]) == "hold",
                argc == 5 && std::string(argv[4]) == "copying");
  }
  if (command == "renameafter" && argc == 5) {
    const int ms = std::atoi(argv[4]);
    timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
    return rename(argv[2], argv[3]) == 0 ? 0 : Fail("rename");
  }
  if (command == "rmw" && argc == 4) return ReadModifyWrite(argv[2], std::atol(argv[3]));
  if (command == "trim" && argc == 4) return Trim(argv[2], std::atol(argv[3]));
  if (command == "edit" && argc == 6) return Edit(argv[2], argv[3], std::atol(argv[4]), argv[5]);
  if (command == "reverse" && argc == 3) return Reverse(argv[2]);
  if (command == "bases" && argc == 5 && std::string(argv[3]) == "remove") {
    return Bases(argv[2], "remove", std::atol(argv[4]), "", "");
  }
  if (command == "bases" && argc == 7 && std::string(argv[3]) == "insert") {
    return Bases(argv[2], "insert", std::atol(argv[4]), argv[5], argv[6]);
  }
  if (command == "copy" && argc == 3) return Copy(argv[2]);
  if (command == "log" && argc == 4) return Log(argv[2], argv[3]);
  if (command == "lockcopy" && argc == 3) return LockCopy(argv[2]);
  if (command == "lock" && argc >= 5 && argc <= 7) {
    bool classic = argc >= 6 && std::string(argv[5]) == "classic";
    int newStatus = argc == 7 ? std::atoi(argv[6]) : -1;
    return Lock(argv[2], std::atol(argv[3]), std::atoi(argv[4]), classic, newStatus);
  }
  std::fprintf(stderr,
               "usage: quor-BoardPeer append HDR STATUS SUBJECT | replies HDR K N | flags HDR K S | remove HDR K "
               "[rename] | pack HDR DAT [hold|copying] | rmw HDR K | trim HDR K | edit HDR DAT K TEXT | reverse HDR | bases LIST remove "
               "K | bases LIST insert K NAME STEM | copy HDR | lockcopy HDR | lock HDR K MS [ofd|classic] [NEW] | log LOG TEXT\n");
  return 1;
}
