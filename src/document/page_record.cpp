/*
 * Converts page records between their fields and the 46 bytes of the index. ReadPageRecord copies
 * the bytes out and leaves the decoding to UnpackPageRecord.
 */
#include "document/page_record.h"

#include <algorithm>
#include <string_view>

namespace tessary::document {

PackedPageRecord PackPageRecord(const PageRecord& record) {
  PackedPageRecord bytes{};
  const std::string_view name = record.name.View();
  bytes[0] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  bytes[41] = record.lineCount;
  const auto offset = static_cast<std::uint32_t>(record.textOffset);
  // Lowest byte first on any processor, as RecordTextOffset reads it: 0x1234 becomes 34 12 00 00.
  for (int i = 0; i < 4; ++i) bytes[42 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  return bytes;
}

PageRecord UnpackPageRecord(std::span<const std::uint8_t, kPageRecordSize> bytes) {
  PageRecord record;
  // A length byte of 200 gives 40, so the name stops before the line count at byte 41.
  const std::size_t length = std::min<std::size_t>(bytes[0], PageName::kCapacity);
  record.name.Assign(std::string_view(reinterpret_cast<const char*>(bytes.data() + 1), length));
  record.lineCount = bytes[41];
  record.textOffset = RecordTextOffset(bytes.data());
  return record;
}

PageRecord ReadPageRecord(const MemoryFile& index, std::uint32_t n) {
  PackedPageRecord bytes{};
  index.ReadRecord(n, bytes);
  return UnpackPageRecord(bytes);
}

}  // namespace tessary::document
