// The shell-out's child on Windows: COMSPEC (cmd.exe without it) started
// with CreateProcessW on the program's console and waited for. The console
// layer lets the break keys through to it meanwhile.
#include "platform/ShellOut.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/WideTextWindows.h"

namespace quor {

namespace {

constexpr uint16_t SpawnFailed = 255;

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

uint16_t RunCommandInterpreter() {
  return SwapSpawn(EnvironmentValue("COMSPEC"), "");
}

uint16_t SwapSpawn(std::string_view programPath, std::string_view arguments) {
  std::string program(programPath);
  if (program.empty()) program = "cmd.exe";
  const std::wstring wideProgram = WideFromBytes(program);
  // The program named whole, so that a space in its path is not a break in
  // the command line; the application name is left to the search so that a
  // bare "cmd.exe" is found on the path.
  std::wstring commandLine = L"\"" + wideProgram + L"\"";
  if (!arguments.empty()) commandLine += L" " + WideFromBytes(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    return SpawnFailed;
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = SpawnFailed;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  return static_cast<uint16_t>(status);
}

}  // namespace quor
