#include "viewer/navigation/browse_keys.h"

#include <string>

#include "platform/pc_keys.h"
#include "viewer/render/page_render.h"
#include "viewer/search/page_search.h"
#include "viewer/search/search_mark.h"
#include "viewer/search/search_prompt.h"

namespace tessary::viewer {

namespace {

constexpr std::string_view kNotFound = "Not found: ";

Visit Shown(const ViewerState& state, const LinkSelection& loop) {
  return Visit{loop.page, state.CurrentPageName, state.History, loop.selection};
}

// Shows the screen again as it was, its highlight included: the driver draws it
// once the loop has ended.
void Revisit(ViewerState& state, LinkSelection& loop, const Visit& visit) {
  loop.page = visit.page;
  state.CurrentPageName = visit.heading;
  state.History = visit.screens;
  state.firstSelection = visit.selection;
  loop.done = true;
}

void GoBack(ViewerState& state, LinkSelection& loop) {
  if (const auto visit = state.Visits.Back(Shown(state, loop))) Revisit(state, loop, *visit);
}

void GoForward(ViewerState& state, LinkSelection& loop) {
  if (const auto visit = state.Visits.Forward(Shown(state, loop))) Revisit(state, loop, *visit);
}

// Shows the screen that holds the next place of the search text from `from`, as
// paging there with Next would, or says on the key summary row that there is none.
// A key that comes meanwhile stops the search and leaves the screen as it was.
void SearchFrom(ViewerState& state, LinkSelection& loop, TextPosition from) {
  SearchState& search = state.Search;
  const SearchResult result = SearchText(state, search.text, from);
  if (result.stopped) return;
  const std::optional<SearchMatch>& match = result.match;
  if (!match) {
    ShowKeyRowMessage(state, std::string(kNotFound) + search.text);
    return;
  }
  search.lastMatch = match->at;
  search.matchScreen = match->page.textOffset;
  search.pendingMark = match->cells;
  search.pendingScreen = match->page.textOffset;
  loop.page = match->page;
  state.CurrentPageName = match->heading;
  state.History = match->screens;
  loop.done = true;
}

void SearchFromPrompt(ViewerState& state, LinkSelection& loop) {
  const std::optional<std::string> text = ReadSearchText(state);
  if (!text || text->empty()) return;
  state.Search.text = *text;
  SearchFrom(state, loop, AfterTopLine(state, loop.page));
}

// From just after the last place while its screen is shown; after moving on, from
// the screen shown, as a new search would.
void SearchAgain(ViewerState& state, LinkSelection& loop) {
  const SearchState& search = state.Search;
  if (search.text.empty()) return;
  if (search.lastMatch && search.matchScreen == loop.page.textOffset) {
    SearchFrom(state, loop,
               TextPosition{search.lastMatch->lineOffset, search.lastMatch->column + 1});
  } else {
    SearchFrom(state, loop, AfterTopLine(state, loop.page));
  }
}

}  // namespace

void ActOnOtherKey(ViewerState& state, LinkSelection& loop, screen::KeyCode key) {
  switch (key) {
    case screen::keys::Backspace:
      GoBack(state, loop);
      return;
    case screen::keys::Search:
      SearchFromPrompt(state, loop);
      return;
    case screen::keys::SearchAgain:
      SearchAgain(state, loop);
      return;
    default:
      return;
  }
}

bool TakeEnhancedKey(ViewerState& state, LinkSelection& loop) {
  const std::optional<platform::Keystroke> key = state.machine.Keyboard().TakeEnhanced();
  if (!key) return false;
  EndSearchFeedback(state);
  if (platform::IsKey(*key, platform::pc_keys::AltLeft)) GoBack(state, loop);
  if (platform::IsKey(*key, platform::pc_keys::AltRight)) GoForward(state, loop);
  return true;
}

void RecordVisit(ViewerState& state, const LinkSelection& shown) {
  state.Visits.Leave(Shown(state, shown));
}

}  // namespace tessary::viewer
