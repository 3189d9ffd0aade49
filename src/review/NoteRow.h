// Row 8 of the review: what it tells while a message is on screen (a
// decision that landed elsewhere, a base whose decisions can't be saved or
// a log that can't be written, a text that can't be read), and the wait
// for another program, told there.
#pragma once
#include <cstdint>
#include <string>

#include "review/WriteBack.h"

namespace quor {

constexpr uint8_t NoteRow = 8;
constexpr uint8_t WaitingAttr = 14;
constexpr uint8_t ChangedAttr = 12;

// The row shows `text` in `attr` at once (a wait may last seconds); an empty
// text blanks it.
void ShowNote(uint8_t attr, const std::string& text);
// A row's text (in cells) that ends in a host path: the path cut from the
// left to fit, so that the file's name stays.
std::string PathNote(const std::string& lead, const std::string& hostPath);
// The row as it stands between waits: the note on the base's decisions,
// else the one on the last decision, else the one on the log, else blank.
void ShowStandingNote();

// Keys typed outside the menu do nothing but Esc, which gives up what
// waits (the scan, a wait for another program).
struct TypedKeys {
  bool Broken;  // a break came: the run ends
  bool Esc;     // Esc was among them
};
TypedKeys TakeTypedKeys();

// The one wait for another program, for the scan's offer and the
// write-back alike: told on row 8, bounded by LockWaitMs (Over), given up
// by Esc (Stopped) or ended by a break (Broken). A settle is one pause of
// SettleMs, with no note.
WaitTurn WaitForOtherProgram(WaitCause cause, int64_t index, bool first);

}  // namespace quor
