#pragma once

// The search's answer found the slow way, for the tests and the fuzz target to hold
// the fast scan to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_format.h"
#include "document/page_record.h"
#include "viewer/render/document_text.h"
#include "viewer/render/screen_layout.h"
#include "viewer/render/screen_reader.h"
#include "viewer/search/match_cells.h"
#include "viewer/search/search_needle.h"
#include "viewer/viewer_state.h"

namespace tessary::viewer::testing {

// Every place of the text in the document as the screens show it, in order: every
// screen that paging with Next reaches, read and drawn in turn (marks left out, link
// texts cut as the renderer cuts them), every column compared, and the place kept
// only where some of it still shows on the screen.
inline std::vector<TextPosition> ShownPlaces(ViewerState& state, std::string_view text, bool utf8,
                                             bool firstOnly = false) {
  const text::TextEncoding encoding = utf8 ? text::TextEncoding::Utf8 : text::TextEncoding::Cp437;
  const ScreenLayout layout = LayoutForRows(state.ScreenRows);
  const WindowArea window{3, 3, 76, layout.linesPerScreen + 2};
  const SearchNeedle needle(text, utf8);
  std::vector<TextPosition> places;
  for (std::int32_t n = 0; n < state.IndexFile.RecordCount(); ++n) {
    const document::PageRecord page = document::ReadPageRecord(state.IndexFile, n);
    std::int32_t offset = page.textOffset;
    for (;;) {
      std::vector<std::string> drawn;
      std::vector<PieceEnds> pieceEnds;
      std::vector<std::int32_t> offsets;
      ScreenReader reader(state.DocumentFile, layout, offset, state.documentEncoding);
      while (const std::optional<ScreenLine> line = reader.NextLine()) {
        std::string& shown = drawn.emplace_back();
        PieceEnds& ends = pieceEnds.emplace_back();
        for (const document::LineSegment& segment : document::SplitLine(line->text)) {
          shown += segment.kind == document::SegmentKind::PlainText
                       ? segment.text
                       : ShownName(encoding, segment.text.substr(0, 40), 40);
          ends.push_back(shown.size());
        }
        offsets.push_back(line->offset);
      }
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (std::size_t column = 0; column < drawn[i].size(); ++column) {
          const std::optional<std::size_t> length = needle.MatchAt(drawn[i].substr(column));
          if (length &&
              !CellsOfMatch(window, page.name.View(), drawn, pieceEnds, i, column, *length, utf8)
                   .empty()) {
            places.push_back(TextPosition{offsets[i], column});
            if (firstOnly) return places;
          }
        }
      }
      // On as "Next" leads, for as long as the page goes on.
      const ScreenExtent extent =
          MeasureScreen(state.DocumentFile, layout, offset, state.documentEncoding);
      if (!extent.pageGoesOn || extent.bytesShown <= 0) break;
      offset = OffsetPlus(offset, extent.bytesShown);
    }
  }
  return places;
}

// The first of them.
inline std::optional<TextPosition> FirstShownPlace(ViewerState& state, std::string_view text,
                                                   bool utf8) {
  const std::vector<TextPosition> places = ShownPlaces(state, text, utf8, /*firstOnly=*/true);
  if (places.empty()) return std::nullopt;
  return places.front();
}

}  // namespace tessary::viewer::testing
