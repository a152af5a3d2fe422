#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "document/memory_file.h"
#include "text/short_string.h"

namespace tessary::document {

inline constexpr std::uint16_t kPageRecordSize = 46;

// One record of the page index, 46 bytes on disk:
//   0  name length (0..40)   1..40 name characters   41 lineCount   42..45 textOffset (LE)
struct PageRecord {
  PageName name;
  std::uint8_t lineCount = 0;
  std::int32_t textOffset = 0;
};

using PackedPageRecord = std::array<std::uint8_t, kPageRecordSize>;

// The record's 46 bytes; the bytes after the name's last character are zero.
PackedPageRecord PackPageRecord(const PageRecord& record);
// Reads 46 bytes back. A length byte above 40 is read as 40 characters. An offset
// before the document (which only a damaged index holds) shows an empty page.
PageRecord UnpackPageRecord(std::span<const std::uint8_t, kPageRecordSize> bytes);

// The text offset of the record whose 46 bytes begin at `record`, read where it lies.
inline std::int32_t RecordTextOffset(const std::uint8_t* record) {
  std::uint32_t offset = 0;
  for (int i = 0; i < 4; ++i) offset |= static_cast<std::uint32_t>(record[42 + i]) << (8 * i);
  return static_cast<std::int32_t>(offset);
}

// Record n of a loaded index. Precondition: n < index.RecordCount().
PageRecord ReadPageRecord(const MemoryFile& index, std::uint32_t n);

}  // namespace tessary::document
