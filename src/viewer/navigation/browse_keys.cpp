#include "viewer/navigation/browse_keys.h"

#include <string>

#include "platform/pc_keys.h"
#include "viewer/navigation/page_prompt.h"
#include "viewer/render/page_render.h"
#include "viewer/search/page_search.h"
#include "viewer/search/search_mark.h"
#include "viewer/search/search_prompt.h"

namespace tessary::viewer {

namespace {

constexpr std::string_view kNotFound = "Not found: ";
constexpr std::string_view kWrappedToStart = "Search wrapped to the start";
constexpr std::string_view kWrappedToEnd = "Search wrapped to the end";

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

// Shows the screen that holds the next place of the search text from `from` (or
// backwards the place before it), as paging there with Next would, or says on the
// key summary row that there is none; that the search went around the document is
// said there with the place. A key that comes meanwhile stops the search and
// leaves the screen as it was.
void SearchFrom(ViewerState& state, LinkSelection& loop, TextPosition from,
                SearchDirection direction) {
  SearchState& search = state.Search;
  const SearchResult result = SearchText(state, search.text, from, direction);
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
  search.pendingMessage.clear();
  if (result.wrapped) {
    search.pendingMessage =
        direction == SearchDirection::Forwards ? kWrappedToStart : kWrappedToEnd;
  }
  loop.page = match->page;
  state.CurrentPageName = match->heading;
  state.History = match->screens;
  loop.done = true;
}

// "/" searches on from the line after the screen's top line, "?" back from before
// the top line, as a pager does.
void SearchFromPrompt(ViewerState& state, LinkSelection& loop, SearchDirection direction) {
  const std::optional<std::string> text =
      ReadSearchText(state, direction == SearchDirection::Forwards ? '/' : '?');
  if (!text || text->empty()) return;
  state.Search.text = *text;
  state.Search.backwards = direction == SearchDirection::Backwards;
  SearchFrom(state, loop,
             direction == SearchDirection::Forwards ? AfterTopLine(state, loop.page)
                                                    : TextPosition{loop.page.textOffset, 0},
             direction);
}

// From just after (or before) the last place while its screen is shown; after
// moving on, from the screen shown, as a new search would. `reverse` ("N") goes
// the other way from the last prompt's.
void SearchAgain(ViewerState& state, LinkSelection& loop, bool reverse) {
  const SearchState& search = state.Search;
  if (search.text.empty()) return;
  const SearchDirection direction =
      search.backwards != reverse ? SearchDirection::Backwards : SearchDirection::Forwards;
  const bool onMatchScreen = search.lastMatch && search.matchScreen == loop.page.textOffset;
  if (direction == SearchDirection::Backwards) {
    SearchFrom(state, loop,
               onMatchScreen ? *search.lastMatch : TextPosition{loop.page.textOffset, 0},
               direction);
  } else if (onMatchScreen) {
    SearchFrom(state, loop,
               TextPosition{search.lastMatch->lineOffset, search.lastMatch->column + 1}, direction);
  } else {
    SearchFrom(state, loop, AfterTopLine(state, loop.page), direction);
  }
}

}  // namespace

void ActOnOtherKey(ViewerState& state, LinkSelection& loop, screen::KeyCode key) {
  switch (key) {
    case screen::keys::Backspace:
      GoBack(state, loop);
      return;
    case screen::keys::Search:
      SearchFromPrompt(state, loop, SearchDirection::Forwards);
      return;
    case screen::keys::SearchBack:
      SearchFromPrompt(state, loop, SearchDirection::Backwards);
      return;
    case screen::keys::SearchAgain:
      SearchAgain(state, loop, false);
      return;
    case screen::keys::SearchOtherWay:
      SearchAgain(state, loop, true);
      return;
    case screen::keys::GoToPage:
      GoToNamedPage(state, loop);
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
