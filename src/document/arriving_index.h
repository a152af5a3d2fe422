#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "document/memory_file.h"
#include "document/page_line_scan.h"
#include "document/page_record.h"

namespace tessary::document {

// Takes the first `count` bytes written into the growth room of a growing
// document as held (MemoryFile::Hold) and shows its readers every whole line held:
// a line still coming stays out of sight until its line feed comes (or the
// document ends and is revealed whole), so no reader ever takes a part of a line
// for all of it.
void HoldArrivedBytes(MemoryFile& document, std::size_t count);

// The page index of a document that is shown while it still arrives (from a pipe),
// kept up to date as its lines come. A page's record is added once its page line
// and a line after it have come, and its line count follows the page as it grows;
// when the document has ended, the records are byte for byte those that
// CollectPageRecords gives for the whole of it. The document shows its readers
// only whole lines while it grows, so a page line that came in two reads is read
// once it is whole.
class ArrivingPageIndex {
 public:
  // Reads the lines that `document` shows beyond those read before, adding the
  // records of its pages to `index` (a growing file of 46-byte records) and showing
  // them to its readers. False when the index has no room for another record: the
  // document has more pages than an index can hold, or memory gave out.
  bool TakeNewLines(MemoryFile& document, MemoryFile& index,
                    const std::function<void()>& attend = {});
  // The records added so far.
  std::uint32_t Pages() const { return pages_; }

 private:
  enum class Stage {
    Preamble,       // no page line yet
    AfterPageLine,  // a page line read, its record waits for a line after it
    InPage,         // the record added; the page's lines are counted
  };

  std::optional<PageLineScan> scan_;
  Stage stage_ = Stage::Preamble;
  PageRecord page_;          // the page read last
  std::uint32_t lines_ = 0;  // its lines so far, the page line that ends it included
  std::uint32_t pages_ = 0;
};

}  // namespace tessary::document
