// The review menu: the boxed choice over the header panel, and the keys that
// change the offered header's status in memory, show its text (loaded from
// the message store and handed to the pager) or leave.
#include "review/ReviewMenu.h"

#include <string_view>

#include "platform/SharedFiles.h"
#include "review/FailureWords.h"
#include "review/NoteRow.h"
#include "review/ReviewState.h"
#include "tui/Boxes.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"
#include "view/HeaderPanel.h"
#include "view/TextPager.h"

namespace quor {

namespace {

constexpr uint8_t ShadowChar = 178;

struct Choice {
  uint8_t Row;
  std::string_view Key;
  std::string_view Text;
};

constexpr Choice Choices[] = {
    {11, "V", "Validate Message"}, {12, "D", "Delete Message"}, {13, "C", "Continue Processing"},
    {14, "S", "Show Message"},     {15, "Q", "Quit"},
};

void RedrawFields(const MessageHeader& header, const MessageBaseRecord& base, const OfferPlace& place) {
  ShowHeaderFields(Review.UiPalette, header, base, static_cast<int32_t>(place.Index + 1),
                   static_cast<int32_t>(place.HeaderCount));
}

void ToggleFlag(MessageHeader& header, uint8_t bit) {
  SetStatusFlags(header, static_cast<uint8_t>(StatusFlags(header) ^ bit));
}

// S: the message found again on disk as the write-back finds it, so that
// the text shown is the one it has now, wherever the board's pack put it.
// A text file missing or shorter than the run for a moment is looked at
// again before anything is told; a pack begun meanwhile is waited out.
ScanFailureRecord ShowOffered(const MessageBaseRecord& base, const OfferPlace& place) {
  if (Review.TextBuffer == nullptr) return {};
  for (int look = 0;; ++look) {
    const LocatedMessage located =
        LocateMessage(place.Files, place.Index, place.Identity, place.OfferedFlags, place.Wait);
    ShowStandingNote();
    switch (located.Outcome) {
      case Landed::Broken:
      case Landed::Stopped: return {};
      case Landed::Failed: return FailureOf(located.Io, place.Files.HeaderPath);
      case Landed::Gone:
        // A text file missing for a moment makes no message gone.
        if (look == 0) {
          if (place.Wait(WaitCause::Settle, place.Index, true) == WaitTurn::Broken) return {};
          continue;
        }
        ShowNote(ChangedAttr,
                 "Message " + std::to_string(place.Index + 1) + " changed on the board meanwhile: its text is gone");
        return {};
      case Landed::Here:
      case Landed::Moved: break;
    }
    return ShowMessage(located.Header, base);
  }
}

}  // namespace

MenuOutcome ReviewMenu(MessageHeader& header, const MessageBaseRecord& base, const OfferPlace& place) {
  // Without the image (its allocation failed) the menu still works; only
  // the screen under it is not brought back.
  ScreenImage* image = Toolkit.SharedScreenImage;
  if (image != nullptr) SaveScreen(*image);
  MenuOutcome outcome{.End = MenuEnd::Continue, .Key = 0, .Failure = ScanFailureRecord{}};
  bool done = false;
  DrawChoiceBox();
  while (!done) {
    GetKey();
    if (BreakTaken()) return {.End = MenuEnd::Broken, .Key = 0, .Failure = outcome.Failure};
    outcome.Key = Toolkit.LastKey;
    switch (outcome.Key) {
      case 'V':
      case 'v':
        ToggleFlag(header, StatusUnv);
        break;
      case 'D':
      case 'd':
        ToggleFlag(header, StatusDel);
        break;
      case 'S':
      case 's':
        // Once a text could not be read, S shows nothing more.
        if (outcome.Failure.IoResult == 0) outcome.Failure = ShowOffered(base, place);
        if (BreakTaken()) return {.End = MenuEnd::Broken, .Key = 0, .Failure = outcome.Failure};
        break;
      case 'C':
      case 'c':
        done = true;
        break;
      case 'Q':
      case 'q':
        done = true;
        outcome.End = MenuEnd::Quit;
        break;
      default:
        break;
    }
    RedrawFields(header, base, place);
    DrawChoiceBox();
  }
  if (image != nullptr) RestoreScreen(*image);
  // Where the review goes on, the panel shows the flags as left.
  if (outcome.End == MenuEnd::Continue && outcome.Failure.IoResult == 0) RedrawFields(header, base, place);
  return outcome;
}

ScanFailureRecord ShowMessage(const MessageHeader& header, const MessageBaseRecord& base) {
  if (Review.TextBuffer == nullptr) return {};
  Review.TextLength = 0;
  const TextLoad load = LoadMessageText(Review.HostConfig, header, base, Review.TextBuffer);
  Review.TextLength = load.Length;
  if (load.Status.Result != IoOk) {
    // Told at once, over the menu: the review stops only once it is left.
    const std::string reason = FailureReason(load.Status.Result, load.Status.SysError);
    const std::string& where = load.HostPath.empty() ? load.Path : load.HostPath;
    ShowNote(ChangedAttr, PathNote("Text can't be read: " + reason + ": ", where));
  }
  if (load.Status.Result != IoOk) return FailureOf(load.Status, load.Path);
  PageText(Review.UiPalette, Review.TextBuffer, Review.TextLength);
  return {};
}

void DrawChoiceBox() {
  const UiPaletteRecord& ui = Review.UiPalette;
  DrawBox(20, 10, 40, 7, ui.FrameLightColour, ui.FrameDarkColour, ui.BarBackground, true, 1, ShadowChar,
          "Select your choice", ui.TitleColour);
  for (const Choice& choice : Choices) {
    DrawKeyLabel(23, choice.Row, ui.KeyColour, ui.KeyTextColour, ui.KeyDashColour, ui.BarBackground,
                 choice.Key, "-", choice.Text);
  }
}

}  // namespace quor
