// A Windows program that runs quor.exe on its own console and plays the
// operator: it reads the screen back cell by cell with ReadConsoleOutputW
// and types with WriteConsoleInputW. It follows a script, so that the same
// steps run under wine here and on a real Windows machine:
//   quor-ConsoleHarness SCRIPT RESULT
// Script lines (UTF-8; words apart by spaces, TEXT the rest of the line):
//   env NAME=VALUE      set for the program started next
//   start COMMANDLINE   start the program on this console
//   flush-hold HELD TRIED  start under the debugger instead: when the program
//                       calls FlushFileBuffers (it holds its write lock then),
//                       create file HELD, wait for file TRIED, and let it go on
//   wait ROW TEXT       until row ROW (0: any row) shows TEXT
//   wait-gone ROW TEXT  until it no longer does
//   wait-size COLS ROWS until the screen buffer shown is that large
//   keys KEY...         type keys: a letter or digit, Esc, Enter, Alt-J
//                       (left Alt), RightAlt-J, Ctrl-C, Ctrl-Break, F1, Up, ...
//   text TEXT           type the characters of TEXT, then Enter
//   wait-read           until the program has read every key typed
//   resize COLS ROWS    make the screen buffer shown that large
//   dump FILE           write the screen: rows, columns, then each cell's
//                       UTF-16 glyph and attribute (16 bits each, little end)
//   touch FILE          create FILE
//   wait-file FILE      until FILE exists
//   exit CODE           until the program ends, with that exit code
// Every wait gives up after 60 s. RESULT gets "ok", or the failed step and
// the screen; the exit code is 0 or 1.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Long: a loaded machine may be slow to start a program under wine; a wait
// that succeeds costs no more for it.
constexpr DWORD WaitLimitMs = 60000;
constexpr DWORD PollMs = 10;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

struct Screen {
  int Cols = 0, Rows = 0;
  std::vector<CHAR_INFO> Cells;
  std::wstring Row(int row) const {  // 1-based
    std::wstring text;
    if (row < 1 || row > Rows) return text;
    for (int col = 0; col < Cols; ++col) text.push_back(Cells[static_cast<size_t>((row - 1) * Cols + col)].Char.UnicodeChar);
    return text;
  }
};

// The screen buffer the console shows now, whichever process made it active.
Screen ReadScreen() {
  Screen screen;
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return screen;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(out, &info)) {
    screen.Cols = info.srWindow.Right - info.srWindow.Left + 1;
    screen.Rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    screen.Cells.resize(static_cast<size_t>(screen.Cols * screen.Rows));
    SMALL_RECT area = info.srWindow;
    ReadConsoleOutputW(out, screen.Cells.data(), COORD{static_cast<SHORT>(screen.Cols), static_cast<SHORT>(screen.Rows)},
                       COORD{0, 0}, &area);
  }
  CloseHandle(out);
  return screen;
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= screen.Rows; ++row) {
    std::wstring line = screen.Row(row);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    text += Utf8(line) + "\n";
  }
  return text;
}

bool RowShows(const Screen& screen, int row, const std::wstring& text) {
  if (row != 0) return screen.Row(row).find(text) != std::wstring::npos;
  for (int r = 1; r <= screen.Rows; ++r) {
    if (screen.Row(r).find(text) != std::wstring::npos) return true;
  }
  return false;
}

// The program under test, started normally or under the debugger.
struct Child {
  PROCESS_INFORMATION Info{};
  bool Started = false;
  bool Debugged = false;
  bool Ended = false;
  DWORD ExitCode = 0;
  // The flush hold: where the breakpoint is, the byte it replaced.
  std::string HeldFile, TriedFile;
  void* FlushAt = nullptr;
  unsigned char FlushByte = 0;
  bool Armed = false, HoldDone = false;
  std::string Failure;
};

Child Program;

bool FileThere(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Touch(const std::string& path) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The debugged program stopped at FlushFileBuffers with its lock held: the
// peer is told, and the program goes on once the peer has tried.
void HoldAtFlush(const DEBUG_EVENT& event) {
  Program.HoldDone = true;
  HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(thread, &context);
  Touch(Program.HeldFile);
  const ULONGLONG start = GetTickCount64();
  while (!FileThere(Program.TriedFile) && GetTickCount64() - start < WaitLimitMs) Sleep(PollMs);
  if (!FileThere(Program.TriedFile)) Program.Failure = "the peer never tried the lock";
  SIZE_T done = 0;
  WriteProcessMemory(Program.Info.hProcess, Program.FlushAt, &Program.FlushByte, 1, &done);
  FlushInstructionCache(Program.Info.hProcess, Program.FlushAt, 1);
  // Back onto the instruction the breakpoint stood for.
#if defined(__x86_64__)
  context.Rip -= 1;
#else
  context.Eip -= 1;
#endif
  SetThreadContext(thread, &context);
  CloseHandle(thread);
}

// One look at the program: its debug events handled, or its end noticed.
void Pump(DWORD ms) {
  if (!Program.Started || Program.Ended) {
    Sleep(ms);
    return;
  }
  if (!Program.Debugged) {
    if (WaitForSingleObject(Program.Info.hProcess, ms) == WAIT_OBJECT_0) {
      GetExitCodeProcess(Program.Info.hProcess, &Program.ExitCode);
      Program.Ended = true;
    }
    return;
  }
  DEBUG_EVENT event{};
  if (!WaitForDebugEvent(&event, ms)) return;
  DWORD status = DBG_CONTINUE;
  switch (event.dwDebugEventCode) {
    case CREATE_PROCESS_DEBUG_EVENT:
      CloseHandle(event.u.CreateProcessInfo.hFile);
      break;
    case LOAD_DLL_DEBUG_EVENT:
      CloseHandle(event.u.LoadDll.hFile);
      break;
    case EXCEPTION_DEBUG_EVENT: {
      const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
      if (record.ExceptionCode == EXCEPTION_BREAKPOINT && record.ExceptionAddress == Program.FlushAt && Program.Armed &&
          !Program.HoldDone) {
        HoldAtFlush(event);
      } else if (record.ExceptionCode == EXCEPTION_BREAKPOINT && !Program.Armed) {
        // The loader's breakpoint: the system's libraries are in place now.
        SIZE_T done = 0;
        const unsigned char trap = 0xCC;
        if (ReadProcessMemory(Program.Info.hProcess, Program.FlushAt, &Program.FlushByte, 1, &done) &&
            WriteProcessMemory(Program.Info.hProcess, Program.FlushAt, &trap, 1, &done)) {
          FlushInstructionCache(Program.Info.hProcess, Program.FlushAt, 1);
          Program.Armed = true;
        } else {
          Program.Failure = "no breakpoint could be set";
        }
      } else if (record.ExceptionCode != EXCEPTION_BREAKPOINT) {
        status = DBG_EXCEPTION_NOT_HANDLED;
      }
      break;
    }
    case EXIT_PROCESS_DEBUG_EVENT:
      Program.ExitCode = event.u.ExitProcess.dwExitCode;
      Program.Ended = true;
      break;
    default:
      break;
  }
  ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
}

template <typename Check>
bool WaitFor(Check check) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (check()) return true;
    if (GetTickCount64() - start >= WaitLimitMs) return false;
    Pump(PollMs);
  }
}

bool Start(const std::string& commandLine, bool debugged) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring line = Wide(commandLine);
  Program.Debugged = debugged;
  if (debugged) {
    Program.FlushAt = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "FlushFileBuffers"));
  }
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, debugged ? DEBUG_ONLY_THIS_PROCESS : 0, nullptr,
                      nullptr, &startup, &Program.Info)) {
    return false;
  }
  Program.Started = true;
  return true;
}

INPUT_RECORD KeyRecord(bool down, WORD vk, WORD scan, wchar_t ch, DWORD controls) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = vk;
  record.Event.KeyEvent.wVirtualScanCode = scan;
  record.Event.KeyEvent.uChar.UnicodeChar = ch;
  record.Event.KeyEvent.dwControlKeyState = controls;
  return record;
}

bool Type(const std::vector<INPUT_RECORD>& records) {
  DWORD done = 0;
  return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(), static_cast<DWORD>(records.size()), &done) &&
         done == records.size();
}

// A key pressed and let go, with the modifiers held.
void Press(std::vector<INPUT_RECORD>& out, WORD vk, wchar_t ch, DWORD controls) {
  const WORD scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  out.push_back(KeyRecord(true, vk, scan, ch, controls));
  out.push_back(KeyRecord(false, vk, scan, ch, controls));
}

// The virtual key and the character of a printable ASCII character.
void PressChar(std::vector<INPUT_RECORD>& out, wchar_t ch, DWORD controls) {
  const SHORT key = VkKeyScanW(ch);
  const DWORD shift = (key >> 8) & 1 ? SHIFT_PRESSED : 0;
  Press(out, static_cast<WORD>(key & 0xFF), ch, controls | shift);
}

bool Keys(std::istringstream& words, std::string& failure) {
  std::vector<INPUT_RECORD> records;
  std::string key;
  while (words >> key) {
    if (key == "Esc") Press(records, VK_ESCAPE, 27, 0);
    else if (key == "Enter") Press(records, VK_RETURN, 13, 0);
    else if (key == "Up") Press(records, VK_UP, 0, ENHANCED_KEY);
    else if (key == "F1") Press(records, VK_F1, 0, 0);
    else if (key == "Ctrl-C") Press(records, 'C', 3, LEFT_CTRL_PRESSED);
    else if (key == "Ctrl-Break") Press(records, VK_CANCEL, 3, LEFT_CTRL_PRESSED);
    else if (key.rfind("Alt-", 0) == 0 && key.size() == 5) Press(records, static_cast<WORD>(key[4]), 0, LEFT_ALT_PRESSED);
    else if (key.rfind("RightAlt-", 0) == 0 && key.size() == 10) Press(records, static_cast<WORD>(key[9]), 0, RIGHT_ALT_PRESSED);
    else if (key.size() == 1) PressChar(records, static_cast<wchar_t>(key[0]), 0);
    else {
      failure = "no key named " + key;
      return false;
    }
  }
  if (!Type(records)) {
    failure = "the console took no keys";
    return false;
  }
  return true;
}

// As a user's resize does it: the window never smaller than either size on
// the way, so that the program never sees a size that was not asked for.
bool Resize(int cols, int rows) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(out, &info);
  SMALL_RECT inner{0, 0, static_cast<SHORT>(std::min<int>(cols, info.dwSize.X) - 1),
                   static_cast<SHORT>(std::min<int>(rows, info.dwSize.Y) - 1)};
  SetConsoleWindowInfo(out, TRUE, &inner);
  const bool sized = SetConsoleScreenBufferSize(out, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)}) != 0;
  SMALL_RECT whole{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(out, TRUE, &whole);
  CloseHandle(out);
  return sized;
}

bool Dump(const std::string& path) {
  const Screen screen = ReadScreen();
  std::ofstream file(Wide(path).c_str(), std::ios::binary);
  auto put16 = [&](unsigned value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    file.write(bytes, 2);
  };
  put16(static_cast<unsigned>(screen.Rows));
  put16(static_cast<unsigned>(screen.Cols));
  for (const CHAR_INFO& cell : screen.Cells) {
    put16(cell.Char.UnicodeChar);
    put16(cell.Attributes);
  }
  return file.good();
}

// The harness's own break keys: they are meant for the program.
BOOL WINAPI IgnoreBreak(DWORD) {
  return TRUE;
}

bool RunStep(const std::string& line, std::string& failure) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  std::string rest;
  std::getline(words >> std::ws, rest);
  std::istringstream args(rest);
  if (verb.empty() || verb[0] == '#') return true;
  if (verb == "env") {
    const size_t eq = rest.find('=');
    return SetEnvironmentVariableW(Wide(rest.substr(0, eq)).c_str(), Wide(rest.substr(eq + 1)).c_str()) != 0;
  }
  if (verb == "flush-hold") return static_cast<bool>(args >> Program.HeldFile >> Program.TriedFile);
  if (verb == "start") {
    if (!Start(rest, !Program.HeldFile.empty())) {
      failure = "could not start " + rest;
      return false;
    }
    return true;
  }
  if (verb == "wait" || verb == "wait-gone") {
    int row = 0;
    args >> row;
    std::string text;
    std::getline(args >> std::ws, text);
    const std::wstring wanted = Wide(text);
    const bool shown = verb == "wait";
    return WaitFor([&] { return RowShows(ReadScreen(), row, wanted) == shown; });
  }
  if (verb == "wait-size") {
    int cols = 0, rows = 0;
    args >> cols >> rows;
    return WaitFor([&] {
      const Screen s = ReadScreen();
      return s.Cols == cols && s.Rows == rows;
    });
  }
  if (verb == "keys") return Keys(args, failure);
  if (verb == "text") {
    std::vector<INPUT_RECORD> records;
    for (wchar_t ch : Wide(rest)) PressChar(records, ch, 0);
    Press(records, VK_RETURN, 13, 0);
    return Type(records);
  }
  if (verb == "wait-read") {
    return WaitFor([] {
      DWORD waiting = 1;
      return GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &waiting) && waiting == 0;
    });
  }
  if (verb == "resize") {
    int cols = 0, rows = 0;
    args >> cols >> rows;
    return Resize(cols, rows);
  }
  if (verb == "dump") return Dump(rest);
  if (verb == "touch") return Touch(rest);
  if (verb == "wait-file") return WaitFor([&] { return FileThere(rest); });
  if (verb == "exit") {
    DWORD code = 0;
    args >> code;
    if (!WaitFor([] { return Program.Ended; })) return false;
    if (Program.ExitCode != code) {
      failure = "exit code " + std::to_string(Program.ExitCode);
      return false;
    }
    return true;
  }
  failure = "no step named " + verb;
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: quor-ConsoleHarness SCRIPT RESULT\n", stderr);
    return 2;
  }
  SetConsoleCtrlHandler(IgnoreBreak, TRUE);
  std::ifstream script(argv[1]);
  std::string line, result = "ok\n";
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    std::string failure;
    const bool done = RunStep(line, failure);
    if (!Program.Failure.empty()) failure = Program.Failure;
    if (!done || !Program.Failure.empty()) {
      result = "step " + std::to_string(number) + " failed: " + line + (failure.empty() ? "" : " (" + failure + ")") +
               "\nscreen:\n" + ScreenText(ReadScreen());
      break;
    }
  }
  if (Program.Started && !Program.Ended) TerminateProcess(Program.Info.hProcess, 1);
  std::ofstream out(argv[2], std::ios::binary);
  out << result;
  return result == "ok\n" ? 0 : 1;
}
