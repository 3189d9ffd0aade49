// The shell-out's screen: saved, cleared for the prompt, handed over with
// the terminal while the interpreter runs, and restored with the cursor.
#include "tui/ShellScreen.h"

#include <string>

#include "platform/Cp437Text.h"
#include "platform/Environment.h"
#include "platform/SharedFiles.h"
#include "platform/ShellOut.h"
#include "terminal/Console.h"
#include "tui/KeyWait.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

constexpr uint8_t PromptCol = 1, PromptRow = 7;
// POSIX shells know "exit", not "EXIT".
constexpr ConsoleText PromptLines[] = {
    {1, 3, 15, "Shelled to the operating system."},
    {1, 4, 11, "Type in exit to return to the program."},
};

constexpr uint8_t FailureRow = 7, FailureColour = 12;
constexpr uint8_t ProgramRow = 8, ProgramColour = 7;
// Instead of the prompt's line that asks for exit.
constexpr uint8_t KeyHintRow = 10, KeyHintColour = 11;
constexpr std::string_view KeyHint = "Press a key to return to the program.  ";

// No interpreter could be started: the prompt, which says that one runs,
// gives way to the failure alone, and the screen stays until a key is
// pressed, or the failure would flash by unread. That key is the
// failure's, read without the hot key: the caller's wait still returns the
// hot key.
void TellNoInterpreter(const InterpreterRun& run) {
  ClearScreen();
  // The system's words may be the locale's UTF-8.
  std::string line = Cp437FromUtf8("Unable to run the command interpreter: " + SystemErrorWords(run.SysError));
  if (line.size() > static_cast<size_t>(ScreenColumns)) line.resize(ScreenColumns);
  WriteAt(1, FailureRow, FailureColour, line);
  // The last one tried, its end kept: the file's name tells it apart.
  std::string program = Cp437FromUtf8(run.Program);
  if (program.size() > static_cast<size_t>(ScreenColumns)) program = "..." + program.substr(program.size() - (ScreenColumns - 3));
  WriteAt(1, ProgramRow, ProgramColour, program);
  WriteAt(1, KeyHintRow, KeyHintColour, KeyHint);
  SetCursorPos(static_cast<uint8_t>(KeyHint.size()), KeyHintRow);
  const uint16_t hotKey = Toolkit.LastKey;
  WaitForKey(false);
  if (!BreakTaken()) Toolkit.LastKey = hotKey;
}

}  // namespace

void ShellOut() {
  auto* image = static_cast<ScreenImage*>(Allocate(sizeof(ScreenImage)));
  if (image != nullptr) SaveScreen(*image);
  ClearScreen();
  const CursorLook cursor = Toolkit.Cursor;
  CursorOn();
  for (const ConsoleText& line : PromptLines) WriteAt(line.Col, line.Row, line.Attr, line.Text);
  SetCursorPos(PromptCol, PromptRow);

  ConsoleShellBegin(ScreenView(), PromptLines);
  const InterpreterRun run = RunCommandInterpreter();
  ConsoleShellEnd();
  if (!run.Started) TellNoInterpreter(run);

  SetCursorLook(cursor);
  if (image != nullptr) {
    // A break at the failure's key wait ends the run: its mark and the
    // failure stay on the last screen.
    if (!BreakTaken()) RestoreScreen(*image);
    Release(image);
  }
}

}  // namespace quor
