// The index loader and the page lookup over arbitrary ".ndx" bytes: length bytes
// above 40, negative and huge text offsets, a truncated last record, no records,
// and indexes larger than the first chunk. Each record is looked up by its name and
// its page drawn from a fixed document: the lookup finds the first record of that
// name, which lies no later than this one, and a page whose offset lies outside the
// document draws no text at all; and the check of a kept index against its document
// agrees with the bytes (whole records, every offset inside the document).
//
// Input: one layout byte (bit 0: the records repeated past the first chunk), then
// the index bytes.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_lookup.h"
#include "document/page_record.h"
#include "fuzz_support.h"
#include "viewer/render/page_render.h"
#include "viewer/render/viewer_screen.h"
#include "viewer/viewer_state.h"

namespace {

using tessary::document::kPageRecordSize;
using tessary::fuzz::Require;

// Pages with links, a page longer than one screen, and lines longer than the
// line buffer.
std::string FixedDocument() {
  std::string text =
      "Preamble\r\n@Main menu\r\nWelcome. <Getting started>   <Keys>\r\n"
      "Run |CLOCK| or <a link with no end\r\n@Getting started\r\n";
  text += std::string(300, 'x') + "<hidden>\r\n";
  for (int n = 0; n < 30; ++n) text += "line " + std::to_string(n) + " <Main menu>\r\n";
  text += "@Keys\r\n" + std::string(100, '<') + "\r\n\x1a";
  return text;
}

// Pages drawn per input, so that a large index stays quick.
constexpr std::uint32_t kPagesDrawn = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tessary::platform::EmulatedMachine machine;
  static const std::string documentBytes = FixedDocument();

  tessary::fuzz::InputReader input(data, size);
  const std::uint8_t layout = input.Byte();
  std::string indexBytes(input.Rest());
  if ((layout & 1) != 0 && !indexBytes.empty()) {
    while (indexBytes.size() <= 60030) indexBytes += indexBytes;
  }

  tessary::viewer::ViewerState state(machine);
  const auto* rawDocument = reinterpret_cast<const std::uint8_t*>(documentBytes.data());
  Require(state.DocumentFile.Load(state.machine, {rawDocument, documentBytes.size()}, 1),
          "the document did not load");
  const auto* rawIndex = reinterpret_cast<const std::uint8_t*>(indexBytes.data());
  Require(state.IndexFile.Load(state.machine, {rawIndex, indexBytes.size()}, kPageRecordSize),
          "the index did not load");
  Require(state.IndexFile.RecordCount() == static_cast<std::int32_t>(indexBytes.size() / 46),
          "whole records lost, or a partial one kept");
  // The check that decides whether a kept index is rebuilt, against the bytes.
  const bool fits =
      tessary::fuzz::IndexBytesFit(indexBytes, static_cast<std::size_t>(state.DocumentFile.Size()));
  Require(tessary::document::RecordsFitDocument(state.IndexFile, state.DocumentFile.Size()) == fits,
          "an index that does not fit taken for one that does, or the other way");
  state.Pages.Build(state.IndexFile);
  tessary::viewer::DrawViewerScreen(state);

  const auto count = static_cast<std::uint32_t>(state.IndexFile.RecordCount());
  tessary::document::PackedPageRecord bytes{};
  state.IndexFile.ReadRecord(0, bytes);
  state.HomePageName = tessary::document::UnpackPageRecord(bytes).name;
  for (std::uint32_t n = 0; n < count; ++n) {
    // The first pages and the last ones, where the chunks end.
    if (n >= kPagesDrawn && n + kPagesDrawn / 2 < count) n = count - kPagesDrawn / 2;
    state.IndexFile.ReadRecord(n, bytes);
    const tessary::document::PageRecord record = tessary::document::UnpackPageRecord(bytes);
    Require(record.name.Length() <= 40, "a name longer than 40");

    const auto found = state.Pages.Find(record.name.View());
    Require(found.has_value() && *found <= n, "a record not found");
    tessary::document::PackedPageRecord match{};
    state.IndexFile.ReadRecord(*found, match);
    Require(tessary::document::UnpackPageRecord(match).name == record.name,
            "found a record of another name");
    // Every record before the one found, however far: none holds the name.
    for (std::uint32_t earlier = 0; earlier < *found; ++earlier) {
      state.IndexFile.ReadRecord(earlier, match);
      Require(tessary::document::UnpackPageRecord(match).name != record.name,
              "found a later record of a repeated name");
    }

    state.CurrentPageName = record.name;
    std::int32_t bytesShown = 0;
    std::uint8_t linesShown = 0;
    state.console.ClearWindow();
    tessary::viewer::RenderScreenText(state, record.textOffset, bytesShown, linesShown);
    const bool inside = record.textOffset >= 0 && record.textOffset < state.DocumentFile.Size();
    if (inside) {
      Require(bytesShown >= 0 && static_cast<std::int64_t>(record.textOffset) + bytesShown <=
                                     state.DocumentFile.Size() + 1,
              "a screen ends past the document");
    } else {
      Require(bytesShown == 0 && linesShown == 0, "text drawn from outside the data");
    }
    tessary::viewer::ShowPage(state, record);
    Require(state.Links.count >= 0 && state.Links.count <= tessary::viewer::kMaxLinks,
            "the link table overflowed");
    for (int link = 1; link <= state.Links.count; ++link) {
      Require(state.Links[link].row >= 1 && state.Links[link].row <= state.BottomLinkRow,
              "a link outside the text window");
    }
  }
  return 0;
}
