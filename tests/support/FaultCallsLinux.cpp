// The fault sweep's call table on Linux.
#include "support/FaultCalls.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/SharedFilesLinux.h"

namespace quor::test {

namespace {

// Wraps the real Linux file calls so that a test can fail chosen ones and see which handles stay
// open. SweepCalls arms one shared state with a plan and hands out the table. Each wrapper first
// asks Fails, which counts the call, and then makes the real call or reports a failure. SweepCount
// reads the same state, which has no lock of its own and starts afresh at the next arming.
struct Sweep {
  FaultPlan Plan;
  FaultCount Count;
  std::vector<int> Appending;  // the handles of a log's opens
};
Sweep Armed;

// Whether the plan fails this call, counted either way.
bool Fails(std::string name, bool transfer = false, size_t count = 0) {
  if (!PlanFails(Armed.Plan, Armed.Count, std::move(name), transfer, count)) return false;
  // Set even for a short transfer, where the wrapper goes on to make a real call and returns that
  // call's result.
  errno = Armed.Plan.Kind == FaultKind::Interrupted ? EINTR : EIO;
  return true;
}

int Opened(int fd) {
  if (fd >= 0) {
    // A failed open gives no handle, so it must not enter the list of those still open.
    ++Armed.Count.Opened;
    Armed.Count.StillOpen.push_back(fd);
  }
  return fd;
}

int SweepOpen(const char* path, int flags) {
  return Fails("open") ? -1 : Opened(LinuxFileCalls().Open(path, flags));
}

int SweepCreate(const char* path, int flags, mode_t mode) {
  if (Fails("open to append")) return -1;
  const int fd = Opened(LinuxFileCalls().Create(path, flags, mode));
  // Only handles from Create are listed, which is how later writes and closes get their "to
  // append" names.
  if (fd >= 0) Armed.Appending.push_back(fd);
  return fd;
}

bool Appending(int fd) {
  return std::find(Armed.Appending.begin(), Armed.Appending.end(), fd) != Armed.Appending.end();
}

ssize_t SweepPread(int fd, void* buffer, size_t count, off_t offset) {
  if (!Fails("pread", true, count)) return LinuxFileCalls().Pread(fd, buffer, count, offset);
  // Half by whole division: 5 bytes asked become a real read of 2 at the same offset. The other
  // kinds move nothing.
  return Armed.Plan.Kind == FaultKind::Short ? LinuxFileCalls().Pread(fd, buffer, count / 2, offset) : -1;
}

ssize_t SweepPwrite(int fd, const void* data, size_t count, off_t offset) {
  if (!Fails("pwrite", true, count)) return LinuxFileCalls().Pwrite(fd, data, count, offset);
  return Armed.Plan.Kind == FaultKind::Short ? LinuxFileCalls().Pwrite(fd, data, count / 2, offset) : -1;
}

ssize_t SweepWrite(int fd, const void* data, size_t count) {
  if (!Fails(Appending(fd) ? "write to append" : "write", true, count)) return LinuxFileCalls().Write(fd, data, count);
  return Armed.Plan.Kind == FaultKind::Short ? LinuxFileCalls().Write(fd, data, count / 2) : -1;
}

int SweepSync(int fd) {
  return Fails("fdatasync") ? -1 : LinuxFileCalls().Fdatasync(fd);
}

// Linux lets go of the descriptor whatever close reports.
int SweepClose(int fd) {
  // Named before the erase below, which would lose the "to append".
  const bool fails = Fails(Appending(fd) ? "close to append" : "close");
  // The system may give the same number to a later open, which must not pass for a log's.
  if (const auto at = std::find(Armed.Appending.begin(), Armed.Appending.end(), fd); at != Armed.Appending.end()) {
    Armed.Appending.erase(at);
  }
  // The real close may overwrite the errno that Fails set.
  const int saved = errno;
  const int result = LinuxFileCalls().Close(fd);
  std::vector<int64_t>& open = Armed.Count.StillOpen;
  if (const auto at = std::find(open.begin(), open.end(), fd); at != open.end()) {
    open.erase(at);
    ++Armed.Count.Closed;
  }
  if (!fails) return result;
  errno = saved;
  return -1;
}

int SweepLock(int fd, int command, struct flock* lock) {
  return Fails("fcntl") ? -1 : LinuxFileCalls().Lock(fd, command, lock);
}

const FileSystemCalls SweepTable{.Open = SweepOpen,
                                 .Pread = SweepPread,
                                 .Pwrite = SweepPwrite,
                                 .Fdatasync = SweepSync,
                                 .Close = SweepClose,
                                 .Lock = SweepLock,
                                 .Create = SweepCreate,
                                 .Write = SweepWrite};

}  // namespace

std::vector<FaultKindInfo> SystemFaultKinds() {
  return {{FaultKind::Error, "EIO", false, false},
          {FaultKind::Interrupted, "EINTR", true, false},
          {FaultKind::Short, "a short transfer", true, true}};
}

const FileSystemCalls* SweepCalls(const FaultPlan& plan) {
  // Replaces plan, counts and handle lists together, so nothing of an earlier run shows in the
  // next.
  Armed = {.Plan = plan, .Count = {}, .Appending = {}};
  return &SweepTable;
}

const FaultCount& SweepCount() {
  return Armed.Count;
}

}  // namespace quor::test
