// The system's half of shared file access, which each system implements in
// its own file (SharedFilesLinux.cpp, ...): one call each, no retries and no
// record logic, the system's errors turned into I/O results.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileRecords.h"

namespace quor {

enum class SysKind : uint8_t {
  Done,         // Count bytes were moved (0 for calls that move none)
  Interrupted,  // nothing done; the same call may be made again
  Failed,
};

struct SysOutcome {
  SysKind Kind;
  size_t Count;
  IoStatus Status;  // Failed, Interrupted: the result the call would give
  // SysOpen, Done: the file as the open saw it, where it looked at it
  // anyway (Exists false where it did not).
  FileIdentity Look{};
};

// An existing regular file, opened without waiting for anyone and without
// creating anything; the handle is set only when Done. `seenRegular`: the
// lookup of the path has just seen a regular file there, so that nothing
// need be looked at before the open.
SysOutcome SysOpen(const std::string& hostPath, OpenFor access, bool seenRegular, int64_t& handle);
SysOutcome SysReadAt(int64_t handle, uint8_t* buffer, size_t count, int64_t offset);
SysOutcome SysWriteAt(int64_t handle, const uint8_t* data, size_t count, int64_t offset);
SysOutcome SysSync(int64_t handle);
// The handle is let go whatever the outcome, never Interrupted.
SysOutcome SysClose(int64_t handle);
// A write lock on the range taken (or let go) without waiting: Failed with
// IoLockViolation when another process holds a conflicting one.
SysOutcome SysLock(int64_t handle, bool take, uint32_t offset, uint32_t length);
// Done with `locked` telling whether another process holds a lock there.
SysOutcome SysLockedByOther(int64_t handle, uint32_t offset, uint32_t length, bool& locked);
// Opens for appending, making the file when missing, and refuses (closed
// again) what the rule does not take.
SysOutcome SysOpenForAppend(const std::string& hostPath, AppendRule rule, int64_t& handle);
// Writes at the file's end, whatever else wrote there meanwhile.
SysOutcome SysAppend(int64_t handle, const uint8_t* data, size_t count);
FileIdentity SysIdentity(int64_t handle);
FileIdentity SysPathIdentity(const std::string& hostPath);
std::string SysErrorWords(int sysError);

}  // namespace quor
