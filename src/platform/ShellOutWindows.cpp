// The shell-out's half on Windows: COMSPEC, else cmd.exe, started with
// CreateProcessW on the program's console and waited for. The console
// layer lets the break keys through to it meanwhile.
#include "platform/ShellOut.h"

#include <windows.h>

#include <string>

#include "platform/Environment.h"
#include "platform/ShellOutSystem.h"
#include "platform/WideTextWindows.h"

namespace quor {

namespace {

constexpr uint16_t SpawnFailed = 255;

std::string EnvironmentValue(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value != nullptr ? Utf8FromWide(value) : std::string();
}

}  // namespace

std::vector<std::string> SysInterpreterCandidates() {
  const std::string lastResort = Platform.LastResortShell.empty() ? "cmd.exe" : Platform.LastResortShell;
  return {EnvironmentValue(L"COMSPEC"), lastResort};
}

std::string SysRunnableHere(const std::string& program, int& sysError) {
  // CreateProcessW finds a bare name on the path itself, and says why not.
  sysError = 0;
  return program;
}

SpawnResult SwapSpawn(std::string_view programPath, std::string_view arguments) {
  const std::wstring wideProgram = WideFromBytes(programPath);
  // The program named whole, so that a space in its path is not a break in
  // the command line; the application name is left to the search so that a
  // bare "cmd.exe" is found on the path.
  std::wstring commandLine = L"\"" + wideProgram + L"\"";
  if (!arguments.empty()) commandLine += L" " + WideFromBytes(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    return {.Started = false, .SysError = static_cast<int>(GetLastError()), .Status = SpawnFailed};
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = SpawnFailed;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  return {.Started = true, .SysError = 0, .Status = static_cast<uint16_t>(status)};
}

}  // namespace quor
