// Row 8 of the review, and the wait for another program told there.
#include "review/NoteRow.h"

#include <chrono>
#include <thread>

#include "platform/Cp437Text.h"
#include "platform/DosPaths.h"
#include "review/ReviewState.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Strings.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

constexpr uint8_t BlankAttr = 7;

std::string WaitText(WaitCause cause, int64_t index) {
  const std::string message = "Message " + std::to_string(index + 1);
  if (cause == WaitCause::BaseRewritten) return message + "'s base is being rewritten by another program: waiting";
  return message + " is locked by another program: waiting";
}

// One retry interval: the screen goes out first, since the wait is one.
void PauseForRetry() {
  ConsolePresent(ScreenView());
  const uint32_t ms = Review.LockRetryMs == 0 ? 1 : Review.LockRetryMs;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void ShowNote(uint8_t attr, const std::string& text) {
  std::string line = text.substr(0, 80);
  line.resize(80, ' ');
  WriteAt(1, NoteRow, text.empty() ? BlankAttr : attr, line);
}

std::string PathNote(const std::string& lead, const std::string& hostPath) {
  // The host's names and the system's words come in UTF-8: each character
  // is made one cell before anything is cut, so no cut falls inside one.
  const std::string prefix = Cp437FromUtf8(lead).substr(0, ScreenColumns - 4);
  return prefix + KeepEnd(Cp437FromUtf8(hostPath), ScreenColumns - prefix.size());
}

void ShowStandingNote() {
  if (!Review.SaveNote.empty()) {
    ShowNote(WaitingAttr, Review.SaveNote);
  } else if (!Review.DecisionNote.empty() || Review.LogNote.empty()) {
    ShowNote(ChangedAttr, Review.DecisionNote);
  } else {
    ShowNote(WaitingAttr, Review.LogNote);
  }
}

TypedKeys TakeTypedKeys() {
  TypedKeys typed{.Broken = false, .Esc = false};
  while (KeyPressed()) {
    GetKey();
    if (BreakTaken()) {
      typed.Broken = true;
      break;
    }
    if (Toolkit.LastKey == EscKey) typed.Esc = true;
  }
  return typed;
}

WaitTurn WaitForOtherProgram(WaitCause cause, int64_t index, bool first) {
  // What the board did meanwhile is taken in at the next look.
  NewsMayBeOld();
  if (cause == WaitCause::Settle) {
    // No note: a look again after a moment, not a wait for anyone.
    ConsolePresent(ScreenView());
    std::this_thread::sleep_for(std::chrono::milliseconds(Review.SettleMs));
    return TakeTypedKeys().Broken ? WaitTurn::Broken : WaitTurn::Again;
  }
  if (first) {
    Review.WaitStartMs = ConsoleClockMs();
    ShowNote(WaitingAttr, WaitText(cause, index));
  }
  if (ConsoleClockMs() - Review.WaitStartMs >= Review.LockWaitMs) return WaitTurn::Over;
  PauseForRetry();
  // Keys typed meanwhile would be dropped when the next menu opens; an Esc
  // among them ends the wait now, not after the rest of it.
  const TypedKeys typed = TakeTypedKeys();
  if (typed.Broken) return WaitTurn::Broken;
  return typed.Esc ? WaitTurn::Stopped : WaitTurn::Again;
}

}  // namespace quor
