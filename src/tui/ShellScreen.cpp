// The shell-out's screen: saved, cleared for the prompt, handed over with
// the terminal while the interpreter runs, and restored with the cursor.
#include "tui/ShellScreen.h"

#include "platform/Environment.h"
#include "platform/ShellOut.h"
#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

constexpr uint8_t HiddenCursor = 2;
constexpr uint8_t PromptCol = 1, PromptRow = 7;
// POSIX shells know "exit", not "EXIT".
constexpr ConsoleText PromptLines[] = {
    {1, 3, 15, "Shelled to the operating system."},
    {1, 4, 11, "Type in exit to return to the program."},
};

}  // namespace

void ShellOut() {
  auto* image = static_cast<ScreenImage*>(Allocate(sizeof(ScreenImage)));
  if (image != nullptr) SaveScreen(*image);
  ClearScreen();
  const uint8_t cursorState = Toolkit.CursorState;
  CursorOn();
  for (const ConsoleText& line : PromptLines) WriteAt(line.Col, line.Row, line.Attr, line.Text);
  SetCursorPos(PromptCol, PromptRow);

  ConsoleShellBegin(ScreenView(), PromptLines);
  RunCommandInterpreter();
  ConsoleShellEnd();

  if (cursorState == HiddenCursor) CursorOff();
  if (image != nullptr) {
    RestoreScreen(*image);
    Release(image);
  }
}

}  // namespace quor
