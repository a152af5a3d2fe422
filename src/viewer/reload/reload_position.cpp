#include "viewer/reload/reload_position.h"

#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"

namespace tessary::viewer {

namespace {

// The link highlighted on a screen shown afresh.
constexpr std::int16_t kFirstLink = 1;

// Where a screen last shown at `place` stands in the document held now.
struct FoundPlace {
  PageScreen screen;
  PageName heading;
  bool gone = false;  // its page is not there any more: the home page instead
};

FoundPlace FindPlace(const ViewerState& state, const document::PageRecord& page,
                     const PageName& heading, int screen) {
  const document::MemoryFile& index = state.IndexFile;
  FoundPlace found;
  found.heading = heading;
  std::optional<std::uint32_t> number = state.Pages.Find(heading.View());
  if (!number && heading.View() == page.name.View()) {
    found.gone = true;
    found.heading = document::ReadPageRecord(index, 0).name;
    screen = 0;
  }
  // A heading that no record had named (a link to a missing page shows the home
  // page under the link's text) still shows the home page.
  const document::PageRecord record = document::ReadPageRecord(index, number.value_or(0));
  found.screen = ScreenOfPage(state, record, screen).value_or(PageScreen{record, {}});
  return found;
}

}  // namespace

std::string PageGoneNotice(std::string_view name) {
  return "Page " + std::string(name) + " is gone";
}

std::optional<PageScreen> ScreenOfPage(const ViewerState& state, const document::PageRecord& record,
                                       int screen) {
  const ScreenLayout layout = LayoutForRows(state.ScreenRows);
  PageScreen shown{record, {}};
  for (int n = 0; n < screen; ++n) {
    const ScreenExtent extent =
        MeasureScreen(state.DocumentFile, layout, shown.page.textOffset, state.documentEncoding);
    if (!extent.pageGoesOn || extent.bytesShown <= 0) return std::nullopt;
    shown.screens.Push(shown.page.textOffset);
    shown.page.textOffset = OffsetPlus(shown.page.textOffset, extent.bytesShown);
    shown.page.lineCount = static_cast<std::uint8_t>(shown.page.lineCount - layout.linesPerScreen);
  }
  return shown;
}

std::string FindShownPlaceAgain(ViewerState& state, document::PageRecord& page,
                                std::int16_t selection) {
  const PageName shownName = state.CurrentPageName;
  const FoundPlace found = FindPlace(state, page, shownName, state.History.Depth());
  page = found.screen.page;
  state.History = found.screen.screens;
  state.CurrentPageName = found.heading;
  state.HomePageName = document::ReadPageRecord(state.IndexFile, 0).name;
  state.firstSelection = found.gone ? kFirstLink : selection;

  state.Visits.ForEach([&state](Visit& visit) {
    const FoundPlace again = FindPlace(state, visit.page, visit.heading, visit.screens.Depth());
    visit.page = again.screen.page;
    visit.screens = again.screen.screens;
    visit.heading = again.heading;
    if (again.gone) visit.selection = kFirstLink;
  });

  // Where the search found its text lies elsewhere in the new text, if anywhere:
  // the next search starts from the screen shown.
  SearchState& search = state.Search;
  search.lastMatch.reset();
  search.matchScreen = 0;
  search.pendingMark.clear();
  search.pendingMessage.clear();
  return found.gone ? PageGoneNotice(shownName.View()) : std::string();
}

}  // namespace tessary::viewer
