// The Windows calls of shared file access, as the table a run uses: a test
// hands in its own to make a call fail as a failing disk, a network share
// or another program's lock would.
#pragma once
#include <windows.h>

#include "platform/SharedFiles.h"

namespace quor {

struct FileSystemCalls {
  decltype(&::CreateFileW) Open;
  decltype(&::SetFilePointerEx) Seek;
  decltype(&::ReadFile) Read;
  decltype(&::WriteFile) Write;
  decltype(&::FlushFileBuffers) Flush;
  decltype(&::CloseHandle) Close;
  decltype(&::LockFileEx) Lock;
  decltype(&::UnlockFileEx) Unlock;
};

// The system's own calls, to copy and change one of.
const FileSystemCalls& WindowsFileCalls();

}  // namespace quor
