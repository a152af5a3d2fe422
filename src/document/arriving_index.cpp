#include "document/arriving_index.h"

#include <algorithm>
#include <cstring>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/line_end.h"

namespace tessary::document {

namespace {

// Where a record's line count lies in its 46 bytes.
constexpr std::size_t kLineCountByte = 41;

}  // namespace

void HoldArrivedBytes(MemoryFile& document, std::size_t count) {
  const auto before = static_cast<std::size_t>(document.Held());
  document.Hold(count);
  const auto held = static_cast<std::size_t>(document.Held());
  if (held == before) return;
  const std::uint8_t* data = document.HeldBytes();
  const void* lineFeed = ::memrchr(data + before, kLineFeed, held - before);
  if (lineFeed == nullptr) return;
  document.Reveal(static_cast<const std::uint8_t*>(lineFeed) - data + 1);
}

bool ArrivingPageIndex::TakeNewLines(MemoryFile& document, MemoryFile& index,
                                     const std::function<void()>& attend) {
  if (!scan_) {
    // A byte-order mark is no text; whether there is one shows with the first line.
    if (document.Size() == 0) return true;
    scan_.emplace(document, FirstLineOffset(document));
    if (attend) scan_->SetAttend(attend);
  }
  for (;;) {
    std::uint32_t lines = 0;
    switch (stage_) {
      case Stage::Preamble:
        if (!scan_->NextPageLine(lines)) return true;
        break;
      case Stage::AfterPageLine: {
        // A page line that is the last line starts no page.
        if (scan_->AtEnd()) return true;
        page_.lineCount = 0;
        const PackedPageRecord packed = PackPageRecord(page_);
        if (!index.Append(packed)) return false;
        index.Reveal(index.Held());
        ++pages_;
        lines_ = 0;
        stage_ = Stage::InPage;
        continue;
      }
      case Stage::InPage: {
        const bool nextPage = scan_->NextPageLine(lines);
        lines_ += lines;
        // As the whole document's scan counts them: the lines up to the next page
        // line, or to the end, less one, in 8 bits.
        const auto count = static_cast<std::uint8_t>(lines_ - 1);
        const std::size_t record = std::size_t{pages_ - 1} * kPageRecordSize;
        index.Overwrite(record + kLineCountByte, std::span<const std::uint8_t>(&count, 1));
        if (!nextPage) return true;
        break;
      }
    }
    // A page line was read: the page it starts begins after it.
    page_.name = PageNameOf(scan_->PageLine().View());
    page_.textOffset = scan_->Position();
    stage_ = Stage::AfterPageLine;
  }
}

}  // namespace tessary::document
