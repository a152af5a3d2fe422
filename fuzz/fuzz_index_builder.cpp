// The index builder over arbitrary document bytes, also across the chunk boundary,
// with each way of scanning lines. The index must be byte for byte the one that
// reading line after line with ReadLine gives (names, line counts and offsets);
// it holds whole 46-byte records, one per page line that has a line after it, in
// document order; each record's text offset lies inside the document just after a
// page line, its name is that line's name cut to 40, and the records survive
// packing, loading and reading back unchanged, and the check of a kept index against
// its document accepts them.
//
// Input: one layout byte (bit 0: across the chunk boundary, bit 1: starting a line
// there, bits 2-3: the way of scanning), one byte of shift for that layout, then
// the document.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/index_reference.h"
#include "document/memory_file.h"
#include "document/page_index.h"
#include "document/page_line_scan.h"
#include "document/page_record.h"
#include "fuzz_support.h"
#include "screen/text_console.h"

namespace {

using tessary::TextLine;
using tessary::document::kPageRecordSize;
using tessary::document::MemoryFile;
using tessary::document::PackedPageRecord;
using tessary::fuzz::Require;

// The page lines of the document and where the line after each one begins.
struct PageLine {
  tessary::PageName name;
  std::int32_t next = 0;
};

std::vector<PageLine> PageLines(const MemoryFile& document) {
  std::vector<PageLine> pages;
  TextLine line;
  // A byte-order mark is no text: the first line begins after it.
  tessary::document::LineCursor file(document, tessary::document::FirstLineOffset(document));
  while (!file.AtEnd()) {
    file.ReadLine(line);
    if (tessary::document::IsPageLine(line.View())) {
      pages.push_back({tessary::document::PageNameOf(line.View()), file.Position()});
    }
  }
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tessary::platform::EmulatedMachine machine;
  static tessary::screen::TextConsole console(machine);

  tessary::fuzz::InputReader input(data, size);
  const std::uint8_t layout = input.Byte();
  const std::uint8_t shift = input.Byte();
  const std::string_view rest = input.Rest();
  const std::string bytes = tessary::fuzz::LaidOut(rest, layout, shift);

  MemoryFile document;
  tessary::fuzz::LoadDocument(document, console, bytes);
  // A way this processor lacks leaves the fastest one.
  tessary::document::PageLineScan::UseFastestScan();
  tessary::document::PageLineScan::UseScan(
      static_cast<tessary::document::LineScanWay>((layout >> 2) % 3));

  std::uint32_t lastCount = 0;
  const std::vector<std::uint8_t> records =
      tessary::document::CollectPageRecords(document, [&](std::uint32_t count) {
        Require(count == lastCount + 1, "the record count did not grow by one");
        lastCount = count;
      });
  Require(records.size() % kPageRecordSize == 0, "a partial record");
  const std::size_t count = records.size() / kPageRecordSize;
  Require(count == lastCount, "records written and counted differ");
  Require(records == tessary::document::IndexByReadLine(document),
          "the index is not the one that ReadLine gives");

  // Every record belongs to a page line with a line after it, in order.
  const std::vector<PageLine> pages = PageLines(document);
  Require(count <= pages.size(), "more records than page lines");
  Require(count + 1 >= pages.size(), "a page line without a record before the last line");

  MemoryFile index;
  Require(index.Load(console.Machine(), records, kPageRecordSize), "the index did not load");
  Require(index.RecordCount() == static_cast<std::int32_t>(count), "records lost in loading");
  Require(tessary::document::RecordsFitDocument(index, document.Size()),
          "a built index is taken for a damaged one");
  std::int32_t previousOffset = -1;
  std::size_t page = 0;
  for (std::size_t n = 0; n < count; ++n) {
    const std::span<const std::uint8_t, kPageRecordSize> packed(
        records.data() + n * kPageRecordSize, kPageRecordSize);
    const auto record = tessary::document::UnpackPageRecord(packed);
    Require(record.name.Length() <= 40, "a name longer than 40");
    Require(packed[0] <= 40, "a length byte above 40 written");
    Require(record.textOffset > previousOffset, "records out of document order");
    Require(record.textOffset >= 0 && record.textOffset < document.Size(),
            "a text offset outside the document");
    while (page < pages.size() && pages[page].next != record.textOffset) ++page;
    Require(page < pages.size(), "a text offset not just after a page line");
    Require(pages[page].name == record.name, "a name that is not its page line's");
    const PackedPageRecord again = tessary::document::PackPageRecord(record);
    Require(std::equal(again.begin(), again.end(), packed.begin()), "packing is not stable");
    PackedPageRecord read{};
    index.ReadRecord(static_cast<std::uint32_t>(n), read);
    Require(read == again, "a record read back differs");
    previousOffset = record.textOffset;
  }
  return 0;
}
