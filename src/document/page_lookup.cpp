#include "document/page_lookup.h"

#include <algorithm>
#include <bit>

#include "document/page_record.h"
#include "shared/short_string.h"

namespace tessary::document {

namespace {

constexpr std::uint32_t kRecordsPerChunk = ChunkCapacity(kPageRecordSize) / kPageRecordSize;

// FNV-1a: quick on short names and well spread for names that differ in one digit.
std::uint32_t HashOf(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

// At most half the slots in use, so that probes stay short; a power of two, so
// that a hash finds its slot with a mask.
std::size_t SlotCountFor(std::size_t records) {
  return std::bit_ceil(std::max<std::size_t>(records * 2, 2));
}

}  // namespace

std::string_view RecordName(const std::uint8_t* record) {
  // A length byte above 40 still names at most the 40 characters the record has.
  const std::size_t length = std::min<std::size_t>(record[0], PageName::kCapacity);
  return {reinterpret_cast<const char*>(record + 1), length};
}

void PageLookup::Clear() {
  index_ = nullptr;
  slots_.clear();
  mask_ = 0;
}

void PageLookup::Build(const MemoryFile& index) {
  Clear();
  if (index.RecordSize() != kPageRecordSize || index.RecordCount() <= 0) return;
  const auto records = static_cast<std::uint32_t>(index.RecordCount());
  index_ = &index;
  slots_.assign(SlotCountFor(records), Slot{});
  mask_ = static_cast<std::uint32_t>(slots_.size() - 1);

  std::uint32_t record = 0;
  for (std::size_t c = 0; c < index.ChunkCount(); ++c) {
    const MemoryChunk& chunk = index.Chunk(c);
    const std::size_t inChunk = chunk.size / kPageRecordSize;
    for (std::size_t r = 0; r < inChunk && record < records; ++r, ++record) {
      const std::string_view name = RecordName(chunk.data.get() + r * kPageRecordSize);
      const std::uint32_t hash = HashOf(name);
      std::uint32_t at = hash & mask_;
      // A name already held keeps its earlier record.
      while (slots_[at].recordPlusOne != 0 &&
             !(slots_[at].hash == hash && NameOf(slots_[at].recordPlusOne - 1) == name)) {
        at = (at + 1) & mask_;
      }
      if (slots_[at].recordPlusOne == 0) slots_[at] = Slot{hash, record + 1};
    }
  }
}

std::string_view PageLookup::NameOf(std::uint32_t record) const {
  const MemoryChunk& chunk = index_->Chunk(record / kRecordsPerChunk);
  return RecordName(chunk.data.get() + (record % kRecordsPerChunk) * kPageRecordSize);
}

std::optional<std::uint32_t> PageLookup::Find(std::string_view name) const {
  if (index_ == nullptr || slots_.empty()) return std::nullopt;
  const std::uint32_t hash = HashOf(name);
  for (std::uint32_t at = hash & mask_; slots_[at].recordPlusOne != 0; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    const std::uint32_t record = slot.recordPlusOne - 1;
    // An index reloaded since the build may have fewer records: never read past them.
    if (record >= static_cast<std::uint32_t>(index_->RecordCount())) continue;
    if (slot.hash == hash && NameOf(record) == name) return record;
  }
  return std::nullopt;
}

}  // namespace tessary::document
