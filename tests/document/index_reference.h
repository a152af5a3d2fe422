#pragma once

// The page index by the reading rule itself, one ReadLine after another, as the
// index builder's steps read: what the fast scan and every writer of an index must
// give, record for record and byte for byte, for any document. Header only, so
// that the fuzz targets use this very reference too.

#include <cstdint>
#include <vector>

#include "document/document_encoding.h"
#include "document/document_format.h"
#include "document/memory_file.h"
#include "document/page_record.h"
#include "text/short_string.h"

namespace tessary::document {

// The packed records; `end` is where the reading ended.
inline std::vector<std::uint8_t> IndexByReadLine(const MemoryFile& file, std::int32_t& end) {
  std::vector<std::uint8_t> records;
  TextLine line;
  // A byte-order mark is no text: the first line begins after it.
  LineCursor document(file, FirstLineOffset(file));
  bool pageLineRead = false;
  while (!pageLineRead && !document.AtEnd()) {
    document.ReadLine(line);
    pageLineRead = IsPageLine(line.View());
  }
  end = document.Position();
  if (!pageLineRead) return records;
  while (!document.AtEnd()) {
    PageRecord record;
    record.name = PageNameOf(line.View());
    record.textOffset = document.Position();
    std::uint32_t n = 0;
    while (!document.AtEnd()) {
      document.ReadLine(line);
      ++n;
      if (IsPageLine(line.View())) break;
    }
    record.lineCount = static_cast<std::uint8_t>(n - 1);
    const PackedPageRecord packed = PackPageRecord(record);
    records.insert(records.end(), packed.begin(), packed.end());
  }
  end = document.Position();
  return records;
}

inline std::vector<std::uint8_t> IndexByReadLine(const MemoryFile& file) {
  std::int32_t end = 0;
  return IndexByReadLine(file, end);
}

}  // namespace tessary::document
