#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/page_record.h"
#include "text/short_string.h"
#include "viewer/state/screen_history.h"
#include "viewer/state/search_state.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer {

// A found text and the screen that shows it, as paging there with Next from the
// first screen of its page leaves the viewer.
struct SearchMatch {
  TextPosition at;
  // CurrentPage on that screen: the page's name, the screen's offset and the lines
  // from it to the page's end.
  document::PageRecord page;
  // The heading: the page's name.
  PageName heading;
  // The offsets that Next pushed on the way, for "Previous".
  ScreenHistory screens;
  // Where the found text stands on that screen.
  std::vector<MarkedCell> cells;
};

// Whether the search reads the document as UTF-8 (folding every letter's case)
// rather than as code page 437 (folding A to Z).
inline bool SearchesUtf8(const ViewerState& state) {
  return state.documentEncoding == text::TextEncoding::Utf8;
}

// What a search came to: the place found, or none; whether a key stopped it; and
// whether it went around the document's end (or backwards its start) to find it.
struct SearchResult {
  std::optional<SearchMatch> match;
  bool stopped = false;
  bool wrapped = false;
};

enum class SearchDirection : std::uint8_t { Forwards, Backwards };

// Looks for text, ignoring letter case (see SearchNeedle), in the page text that
// the viewer can show: every line that paging with Next reaches, as it is drawn
// there (link marks left out, link texts cut to 40, lines below a screen's first
// cut to the window). Preamble and page lines are not page text. Returns the
// first place at or after `from`, failing that the first from the document's start;
// backwards the last place before `from`, failing that the last in the document;
// nothing when the text is nowhere on a screen. Reads the document and the index
// held in memory; draws nothing. Every couple of megabytes' work it looks, without
// waiting, for input (TextConsole::KeyArrived): a key that has come is taken and
// ends the search with nothing found, a termination signal ends the program as it
// would at a wait.
SearchResult SearchText(ViewerState& state, std::string_view text, TextPosition from,
                        SearchDirection direction = SearchDirection::Forwards);
// The place SearchText finds.
std::optional<SearchMatch> FindText(ViewerState& state, std::string_view text, TextPosition from,
                                    SearchDirection direction = SearchDirection::Forwards);

// Where a search from the screen shown starts: the line after its first.
TextPosition AfterTopLine(ViewerState& state, const document::PageRecord& screen);

}  // namespace tessary::viewer
