// The fault sweep's call table on Windows.
#include "support/FaultCalls.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/SharedFilesWindows.h"

namespace quor::test {

namespace {

// Wraps the real Windows file calls so that a test can fail chosen ones and see which handles stay
// open. SweepCalls puts the plan and zeroed counts into one shared state and returns the table.
// Each wrapper passes through Fails, which counts the call under its name, before it makes the
// real call or reports failure. SweepCount shows that same state, which is not locked.
struct Sweep {
  FaultPlan Plan;
  FaultCount Count;
  std::vector<HANDLE> Appending;  // the handles of a log's opens
};
Sweep Armed;

// Whether the plan fails this call, counted either way.
bool Fails(std::string name, bool transfer = false, DWORD count = 0) {
  if (!PlanFails(Armed.Plan, Armed.Count, std::move(name), transfer, count)) return false;
  // One error code serves whatever kind is planned; for a short transfer the real call that
  // follows decides the result.
  SetLastError(ERROR_CRC);
  return true;
}

const FileSystemCalls& Real() {
  return WindowsFileCalls();
}

// The call's name, and "to append" where it is a log's.
std::string Named(const char* name, HANDLE file) {
  const bool appending = std::find(Armed.Appending.begin(), Armed.Appending.end(), file) != Armed.Appending.end();
  return appending ? std::string(name) + " to append" : name;
}

HANDLE WINAPI SweepOpen(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                        DWORD flags, HANDLE pattern) {
  // A log's open is told by its access bits, append without plain write. FILE_GENERIC_WRITE holds
  // both bits, so it does not count as one.
  const bool appending = (access & FILE_APPEND_DATA) != 0 && (access & FILE_WRITE_DATA) == 0;
  if (Fails(appending ? "CreateFileW to append" : "CreateFileW")) return INVALID_HANDLE_VALUE;
  HANDLE opened = Real().Open(path, access, share, security, creation, flags, pattern);
  if (opened != INVALID_HANDLE_VALUE) {
    if (appending) Armed.Appending.push_back(opened);
    ++Armed.Count.Opened;
    // Stored as a number, since the count's list is shared by both systems; SweepClose must
    // convert the same way to find it again.
    Armed.Count.StillOpen.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(opened)));
  }
  return opened;
}

BOOL WINAPI SweepSeek(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER at, DWORD method) {
  return Fails("SetFilePointerEx") ? FALSE : Real().Seek(file, to, at, method);
}

BOOL WINAPI SweepRead(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED at) {
  if (!Fails("ReadFile", true, count)) return Real().Read(file, buffer, count, got, at);
  // A short read asks for half, rounded down: 7 bytes become 3. Otherwise the real call is not
  // made and the caller's got is left untouched.
  return Armed.Plan.Kind == FaultKind::Short ? Real().Read(file, buffer, count / 2, got, at) : FALSE;
}

BOOL WINAPI SweepWrite(HANDLE file, LPCVOID data, DWORD count, LPDWORD put, LPOVERLAPPED at) {
  if (!Fails(Named("WriteFile", file), true, count)) return Real().Write(file, data, count, put, at);
  return Armed.Plan.Kind == FaultKind::Short ? Real().Write(file, data, count / 2, put, at) : FALSE;
}

BOOL WINAPI SweepFlush(HANDLE file) {
  return Fails("FlushFileBuffers") ? FALSE : Real().Flush(file);
}

// A close that fails is told after the handle is let go, as Linux's is:
// the sweep is about what the program does with the failure.
BOOL WINAPI SweepClose(HANDLE file) {
  // The name is taken while the handle is still listed as a log's; the erase follows, as Windows
  // may reuse the value.
  const bool fails = Fails(Named("CloseHandle", file));
  if (const auto was = std::find(Armed.Appending.begin(), Armed.Appending.end(), file); was != Armed.Appending.end()) {
    Armed.Appending.erase(was);
  }
  const BOOL result = Real().Close(file);
  std::vector<int64_t>& open = Armed.Count.StillOpen;
  // Only a handle this table opened since the last arming is counted as closed.
  if (const auto at = std::find(open.begin(), open.end(), static_cast<int64_t>(reinterpret_cast<intptr_t>(file)));
      at != open.end()) {
    open.erase(at);
    ++Armed.Count.Closed;
  }
  if (!fails) return result;
  // Set again after the real close, which may have changed the last error.
  SetLastError(ERROR_CRC);
  return FALSE;
}

BOOL WINAPI SweepLock(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at) {
  return Fails("LockFileEx") ? FALSE : Real().Lock(file, flags, reserved, low, high, at);
}

BOOL WINAPI SweepUnlock(HANDLE file, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at) {
  // On a planned failure the real unlock is not made, so the range stays locked by that handle.
  return Fails("UnlockFileEx") ? FALSE : Real().Unlock(file, reserved, low, high, at);
}

const FileSystemCalls SweepTable{.Open = SweepOpen,
                                 .Seek = SweepSeek,
                                 .Read = SweepRead,
                                 .Write = SweepWrite,
                                 .Flush = SweepFlush,
                                 .Close = SweepClose,
                                 .Lock = SweepLock,
                                 .Unlock = SweepUnlock};

}  // namespace

std::vector<FaultKindInfo> SystemFaultKinds() {
  // No interrupted kind is offered here, so a sweep over this list tries two kinds.
  return {{FaultKind::Error, "ERROR_CRC", false, false}, {FaultKind::Short, "a short transfer", true, true}};
}

const FileSystemCalls* SweepCalls(const FaultPlan& plan) {
  Armed = {.Plan = plan, .Count = {}, .Appending = {}};
  return &SweepTable;
}

const FaultCount& SweepCount() {
  // A reference into the shared state: the next SweepCalls resets what it shows, so copy it to
  // keep a run's counts.
  return Armed.Count;
}

}  // namespace quor::test
