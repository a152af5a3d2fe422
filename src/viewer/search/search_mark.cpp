#include "viewer/search/search_mark.h"

#include "platform/video.h"
#include "viewer/render/page_render.h"
#include "viewer/search/search_prompt.h"

namespace tessary::viewer {

namespace {

bool OnCoveredLink(const ViewerState& state, const MarkedCell& marked) {
  for (int n = 1; n <= state.Links.count; ++n) {
    const LinkRecord& link = state.Links[n];
    if (link.overdrawn && LinkCovers(state.console, link, marked.column, marked.row)) return true;
  }
  return false;
}

}  // namespace

void ShowSearchMark(ViewerState& state, const document::PageRecord& shown) {
  SearchState& search = state.Search;
  if (search.pendingMark.empty()) return;
  platform::VideoState& video = state.machine.Video();
  if (search.pendingScreen == shown.textOffset) {
    if (!search.pendingMessage.empty()) ShowKeyRowMessage(state, search.pendingMessage);
    for (const MarkedCell& marked : search.pendingMark) {
      // Not where a link drawn again over the text that covered it stands now. (The
      // cells found are those the text showed in once drawn, and the generated
      // links stand on the window's last row, which page text never keeps.)
      if (OnCoveredLink(state, marked)) continue;
      platform::Cell cell = video.ReadCell(marked.column - 1, marked.row - 1);
      search.drawnMark.push_back(SavedCell{marked.column, marked.row, cell});
      cell.attribute = state.Colours.match;  // the character, and any beside it, stay
      video.WriteCell(marked.column - 1, marked.row - 1, cell);
    }
  }
  search.pendingMark.clear();
  search.pendingMessage.clear();
}

void EndSearchFeedback(ViewerState& state) {
  SearchState& search = state.Search;
  platform::VideoState& video = state.machine.Video();
  for (const SavedCell& saved : search.drawnMark) {
    video.WriteCell(saved.column - 1, saved.row - 1, saved.cell);
  }
  search.drawnMark.clear();
  RestoreKeyRow(state);
}

}  // namespace tessary::viewer
