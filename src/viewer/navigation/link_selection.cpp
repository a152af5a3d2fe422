#include "viewer/navigation/link_selection.h"

#include "screen/keyboard_reader.h"
#include "viewer/launch/program_launch.h"
#include "viewer/navigation/browse_keys.h"
#include "viewer/navigation/display_change.h"
#include "viewer/reload/document_change.h"
#include "viewer/render/help_screen.h"
#include "viewer/render/link_cells.h"
#include "viewer/render/page_render.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"
#include "viewer/search/search_mark.h"
#include "viewer/search/search_prompt.h"
#include "viewer/startup/arriving_input.h"
#include "viewer/startup/background_results.h"

namespace tessary::viewer {

namespace {

namespace keys = screen::keys;

constexpr std::uint16_t kLeftButton = 0;
constexpr std::uint16_t kRightButton = 1;

void RequestEnd(LinkSelection& loop, PageLoopStep how = PageLoopStep::EndViewer) {
  loop.done = true;
  loop.next = how;
}

// Home: back through every earlier screen of the page, as "Previous" goes back
// through one; nothing on the first screen.
void PageToFirstScreen(ViewerState& state, LinkSelection& loop) {
  if (state.History.Empty()) return;
  const int linesPerScreen = LayoutForRows(state.ScreenRows).linesPerScreen;
  document::PageRecord& page = loop.page;
  while (!state.History.Empty()) {
    page.lineCount = static_cast<std::uint8_t>(page.lineCount + linesPerScreen);
    page.textOffset = state.History.Pop();
  }
  loop.done = true;
}

// End: the shown screen's "Next", then on from screen to screen as each one's
// "Next" would lead, measured without drawing the screens between; nothing on the
// last screen. A screen that shows no bytes (only a damaged index could give it)
// ends the walk there.
void PageToLastScreen(ViewerState& state, LinkSelection& loop) {
  if (!FollowPagingLink(state, loop, LinkKind::NextScreen)) return;
  const ScreenLayout layout = LayoutForRows(state.ScreenRows);
  document::PageRecord& page = loop.page;
  for (;;) {
    const ScreenExtent extent =
        MeasureScreen(state.DocumentFile, layout, page.textOffset, state.documentEncoding);
    if (!extent.pageGoesOn || extent.bytesShown <= 0) return;
    page.lineCount = static_cast<std::uint8_t>(page.lineCount - layout.linesPerScreen);
    state.History.Push(page.textOffset);
    page.textOffset = OffsetPlus(page.textOffset, extent.bytesShown);
  }
}

// Up and Down move by two links, Left and Right by one; the comparisons are signed,
// so with no links nothing moves right or down.
void ActOnKey(ViewerState& state, LinkSelection& loop, screen::KeyCode key) {
  const int count = state.Links.count;
  int selection = loop.selection;
  if (screen::IsQuitKey(key)) {
    RequestEnd(loop, PageLoopStep::QuitNow);
    return;
  }
  switch (key) {
    case keys::Esc:
      RequestEnd(loop);
      return;
    case keys::Enter:
      FollowLink(state, loop);
      return;
    case keys::F1:
      if (ShowHelp(state, loop.page)) RequestEnd(loop, PageLoopStep::QuitNow);
      return;
    case keys::Space:
    case keys::LetterF:
      FollowPagingLink(state, loop, LinkKind::NextScreen);
      return;
    case keys::LetterB:
      FollowPagingLink(state, loop, LinkKind::PreviousScreen);
      return;
    case keys::Home:
      PageToFirstScreen(state, loop);
      return;
    case keys::End:
      PageToLastScreen(state, loop);
      return;
    case keys::F10:
      RunProgram(state, nullptr, true);
      return;
    case keys::Up:
      if (selection > 2) selection -= 2;
      break;
    case keys::PgUp:
      selection = 1;
      break;
    case keys::Left:
      if (selection > 1) selection -= 1;
      break;
    case keys::Right:
      if (selection < count) selection += 1;
      break;
    case keys::Down:
      if (selection < count - 1) selection += 2;
      break;
    case keys::PgDn:
      selection = count;
      break;
    default:
      ActOnOtherKey(state, loop, key);
      return;
  }
  loop.selection = static_cast<std::int16_t>(selection);
}

void FollowPageLink(ViewerState& state, LinkSelection& loop, const LinkRecord& link) {
  std::optional<std::uint32_t> found = FindArrivedPage(state, link.text.View());
  if (!found && state.inputArriving) {
    // A page that has not come yet is waited for; a key leaves the screen as it
    // was, and the selection goes on there.
    const PageWait wait = WaitForArrivingPage(state, link.text.View());
    if (wait.end == PageWaitEnd::Cancelled) {
      loop.done = false;
      return;
    }
    if (wait.end == PageWaitEnd::Arrived) found = wait.record;
  }
  RecordVisit(state, loop);
  state.CurrentPageName = link.text;
  // A name that no record covers leads to the first page, under the link's text.
  const std::uint32_t number = found.value_or(0);
  if (number < static_cast<std::uint32_t>(state.IndexFile.RecordCount())) {
    loop.page = document::ReadPageRecord(state.IndexFile, number);
  }
  state.History.Clear();
}

// The wheel pages a long page: down follows the screen's "Next", up its
// "Previous", as a click on them would; a screen without that link ignores it.
void PageByWheel(ViewerState& state, LinkSelection& loop, int steps) {
  FollowPagingLink(state, loop, steps > 0 ? LinkKind::NextScreen : LinkKind::PreviousScreen);
}

}  // namespace

bool FollowPagingLink(ViewerState& state, LinkSelection& loop, LinkKind kind) {
  for (int n = 1; n <= state.Links.count; ++n) {
    if (state.Links[n].kind != kind) continue;
    loop.selection = static_cast<std::int16_t>(n);
    FollowLink(state, loop);
    return true;
  }
  return false;
}

void FollowLink(ViewerState& state, LinkSelection& loop) {
  if (loop.selection < 1 || loop.selection > state.Links.count) return;
  loop.done = true;
  // A copy: running a program draws the screen again and so rebuilds the table.
  const LinkRecord link = state.Links[loop.selection];
  document::PageRecord& page = loop.page;
  const int linesPerScreen = LayoutForRows(state.ScreenRows).linesPerScreen;
  // lineCount counts the lines from the screen shown to the page's end, in 8 bits.
  switch (link.kind) {
    case LinkKind::Program:
      RunProgram(state, &link, false);
      return;
    case LinkKind::NextScreen:
      page.lineCount = static_cast<std::uint8_t>(page.lineCount - linesPerScreen);
      state.History.Push(page.textOffset);
      page.textOffset = link.targetOffset;
      return;
    case LinkKind::PreviousScreen:
      if (state.History.Empty()) return;
      page.lineCount = static_cast<std::uint8_t>(page.lineCount + linesPerScreen);
      page.textOffset = state.History.Pop();
      return;
    case LinkKind::Page:
      FollowPageLink(state, loop, link);
      return;
  }
}

std::uint8_t LinkAtMouse(ViewerState& state) {
  std::uint16_t buttons = 0;
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  state.mouse.MouseState(buttons, column, row);
  return static_cast<std::uint8_t>(LinkAtCell(state.machine.Video(), state.console,
                                              state.documentEncoding, state.Links, column, row));
}

void BeginLinkSelection(ViewerState& state, const document::PageRecord& page) {
  // A link number kept from a screen whose text has changed since may be gone.
  if (state.firstSelection > state.Links.count) state.firstSelection = kFirstSelection;
  DrawLink(state, state.firstSelection, true);
  ShowSearchMark(state, page);
  if (!state.pendingKeyRowMessage.empty()) {
    ShowKeyRowMessage(state, state.pendingKeyRowMessage);
    state.pendingKeyRowMessage.clear();
  }
}

PageLoopStep RunLinkSelection(ViewerState& state, document::PageRecord& page) {
  LinkSelection loop{page, state.firstSelection};
  state.firstSelection = kFirstSelection;
  // KeyWaiting waits for the next input event when there is no key, so each pass
  // takes one event and the loop never spins. A key wins over a left press, a left
  // press over a right one, and that over the wheel.
  while (!loop.done) {
    // More of a document still coming: a screen that ran to the end of what had
    // come is drawn again, its highlight where it was.
    if (state.machine.TakeDocumentArrival() && TakeArrivedInput(state)) {
      state.firstSelection = loop.selection;
      break;
    }
    // Work that ended behind the screen (a wait returns for it) may change it.
    if (const BackgroundResult found = TakeBackgroundResults(state);
        found != BackgroundResult::None) {
      if (found == BackgroundResult::EncodingChanged) {
        // The same screen in the new reading, its link highlighted as it was.
        state.firstSelection = loop.selection;
        const std::int32_t firstScreen =
            state.History.Empty() ? loop.page.textOffset : state.History.offsets[0];
        state.History = ScreenStartsBefore(state, firstScreen, loop.page.textOffset);
      }
      break;
    }
    if (const std::optional<std::uint16_t> display = state.machine.TakeDisplayChange()) {
      FollowDisplayChange(state, loop.page, *display);
      break;
    }
    // The document changed on disk (also while help, a prompt or a program was up):
    // the same place is shown in the new text.
    if (state.machine.TakeDocumentChange() &&
        FollowDocumentChange(state, loop.page, loop.selection)) {
      break;
    }
    // A key that only the enhanced functions report first: KeyWaiting passes over it.
    if (TakeEnhancedKey(state, loop)) continue;
    if (state.console.KeyWaiting()) {
      const screen::KeyCode key = screen::ReadKeyCode(state.machine);
      EndSearchFeedback(state);
      DrawLink(state, loop.selection, false);
      ActOnKey(state, loop, key);
      DrawLink(state, loop.selection, true);
      // A turn of the wheel while the key showed another screen (help, the search
      // prompt, a program) was not meant for this one.
      state.mouse.MouseWheel();
    } else if (state.mouse.MousePresses(kLeftButton) != 0) {
      // A press on no link leaves selection 0 and the old highlight on screen.
      loop.selection = LinkAtMouse(state);
      if (loop.selection != 0) {
        state.mouse.MouseMoveTo(1, 1);
        FollowLink(state, loop);
      }
    } else if (state.mouse.MousePresses(kRightButton) != 0) {
      RequestEnd(loop);
    } else if (const std::int16_t steps = state.mouse.MouseWheel(); steps != 0) {
      PageByWheel(state, loop, steps);
    }
  }
  EndSearchFeedback(state);
  return loop.next;
}

}  // namespace tessary::viewer
