// A second process on a board's header file, standing in for another node of
// the board while Quor runs:
//   quor-BoardPeer append HDR STATUS SUBJECT   appends one header record
//   quor-BoardPeer replies HDR K N             sets NumReplies of record K
//   quor-BoardPeer flags HDR K S               sets StatusFlags of record K
//   quor-BoardPeer pack HDR K [rename]        removes record K as a base pack
//       does: the later records moved up in place and the file cut, or
//       (rename) a new file without it renamed over the old one
//   quor-BoardPeer copy HDR                   replaces HDR by a copy of itself,
//       renamed over it
//   quor-BoardPeer lock HDR K MS [ofd|classic] [NEW] locks record K's 326
//       bytes, says "locked", holds the lock for MS ms (-1: until its standard
//       input closes), then says "held S" (S: record K's status byte at the end of
//       the hold, as on disk), writes NEW as that byte if given, and lets go;
//       K of -1 locks the whole file (S, NEW: record 0's byte).
// Records count from 0. Exit code 0, or 1 with a line on standard error.
#include <errno.h>
#include <fcntl.h>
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

// Writes a new file beside the old one and renames it over it: the old
// file's readers keep the old one.
int RenameOver(const char* path, const std::vector<uint8_t>& bytes) {
  std::string fresh = std::string(path) + ".new";
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("create");
  bool ok = bytes.empty() || WriteAll(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  if (!ok) return Fail("write");
  if (rename(fresh.c_str(), path) != 0) return Fail("rename");
  return 0;
}

int Pack(const char* path, long k, bool byRename) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes)) return Fail("read");
  const size_t from = static_cast<size_t>(k) * HeaderBytes;
  if (from + HeaderBytes > bytes.size()) {
    errno = EINVAL;
    return Fail("no such record");
  }
  bytes.erase(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + HeaderBytes));
  if (byRename) return RenameOver(path, bytes);
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open");
  bool ok = from >= bytes.size() || WriteAll(fd, bytes.data() + from, bytes.size() - from, static_cast<off_t>(from));
  ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  close(fd);
  return ok ? 0 : Fail("write");
}

int Copy(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes)) return Fail("read");
  return RenameOver(path, bytes);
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
    char byte;
    for (;;) {
      ssize_t n = read(STDIN_FILENO, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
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

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "append" && argc == 5) return Append(argv[2], std::atoi(argv[3]), argv[4]);
  if (command == "replies" && argc == 5) return Replies(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (command == "flags" && argc == 5) return Flags(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (command == "pack" && (argc == 4 || argc == 5)) {
    return Pack(argv[2], std::atol(argv[3]), argc == 5 && std::string(argv[4]) == "rename");
  }
  if (command == "copy" && argc == 3) return Copy(argv[2]);
  if (command == "lock" && argc >= 5 && argc <= 7) {
    bool classic = argc >= 6 && std::string(argv[5]) == "classic";
    int newStatus = argc == 7 ? std::atoi(argv[6]) : -1;
    return Lock(argv[2], std::atol(argv[3]), std::atoi(argv[4]), classic, newStatus);
  }
  std::fprintf(stderr, "usage: quor-BoardPeer append HDR STATUS SUBJECT | replies HDR K N | flags HDR K S | pack HDR K [rename] | copy HDR | lock HDR K MS [ofd|classic] [NEW]\n");
  return 1;
}
