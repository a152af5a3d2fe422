#include "document/page_lookup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <system_error>
#include <utility>

#include "document/page_record.h"
#include "text/short_string.h"

namespace tessary::document {

namespace {

constexpr std::uint32_t kRecordsPerChunk = ChunkCapacity(kPageRecordSize) / kPageRecordSize;

// Where record n lies in the index's memory: every chunk but the last is full.
const std::uint8_t* RecordAt(const MemoryFile& index, std::uint32_t record) {
  const MemoryChunk& chunk = index.Chunk(record / kRecordsPerChunk);
  return chunk.data.get() + std::size_t{record % kRecordsPerChunk} * kPageRecordSize;
}

// Eight bytes at a time, each word mixed in by a multiplication, so that a name
// costs a few instructions and names that differ in one digit spread over the
// table. Reads whole words: the bytes after the name up to the next multiple of
// eight must be readable; they are masked off.
std::uint32_t HashOf(const std::uint8_t* bytes, std::size_t length) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t hash = (length + 1) * kMultiplier;
  for (std::size_t at = 0; at < length; at += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + at, sizeof word);
    const std::size_t kept = length - at;
    if (kept < sizeof word) {
      const std::uint64_t low = (std::uint64_t{1} << (8 * kept)) - 1;
      word &= std::endian::native == std::endian::little ? low : ~(~std::uint64_t{0} >> (8 * kept));
    }
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// A record's name: its 40 name bytes lie in the record whatever its length.
std::uint32_t HashOfRecordName(const std::uint8_t* record) {
  return HashOf(record + 1, RecordName(record).size());
}

// Any other name, copied where whole words can be read.
std::uint32_t HashOfName(std::string_view name) {
  std::array<std::uint8_t, PageName::kCapacity> buffer{};
  std::memcpy(buffer.data(), name.data(), name.size());
  return HashOf(buffer.data(), name.size());
}

// At most three slots in four in use, so that probes stay short and the table
// small; a power of two, so that a hash finds its slot with a mask.
std::size_t SlotCountFor(std::size_t records) {
  return std::bit_ceil(records + records / 3 + 1);
}

}  // namespace

std::string_view RecordName(const std::uint8_t* record) {
  // A length byte above 40 still names at most the 40 characters the record has.
  const std::size_t length = std::min<std::size_t>(record[0], PageName::kCapacity);
  return {reinterpret_cast<const char*>(record + 1), length};
}

void PageLookup::Complete() const {
  Join();
  if (deferred_ != nullptr) Fill(*std::exchange(deferred_, nullptr));
}

void PageLookup::Clear() {
  Join();
  deferred_ = nullptr;
  index_ = nullptr;
  slots_.clear();
  mask_ = 0;
  ++generation_;
  checkedSize_ = -1;
  recordsFit_ = true;
  records_ = 0;
}

void PageLookup::AddNewRecords(const MemoryFile& index) {
  Complete();
  const auto records = static_cast<std::uint32_t>(std::max(index.RecordCount(), 0));
  if (index_ != &index || slots_.empty() || SlotCountFor(records) > slots_.size()) {
    // Built again at twice the size or more: each record is put in a few times at most.
    Clear();
    Fill(index);
    return;
  }
  for (std::uint32_t record = records_; record < records; ++record) Insert(record);
  records_ = records;
}

void PageLookup::Insert(std::uint32_t record) const {
  const std::uint32_t hash = HashOfRecordName(RecordAt(*index_, record));
  std::uint32_t at = hash & mask_;
  while (slots_[at].recordPlusOne != 0) {
    if (slots_[at].hash == hash && NameOf(slots_[at].recordPlusOne - 1) == NameOf(record)) return;
    at = (at + 1) & mask_;
  }
  slots_[at] = Slot{hash, record + 1};
}

void PageLookup::Build(const MemoryFile& index) {
  Clear();
  Fill(index);
}

void PageLookup::BuildInBackground(const MemoryFile& index, std::int32_t documentSize,
                                   const WorkNotices& notices) {
  Clear();
  checkedSize_ = documentSize;
  // A small index takes less to fill than a thread to start (some 100 us): it is
  // filled on the first question, after the first page is shown.
  constexpr std::int32_t kRecordsWorthAThread = 8192;
  if (index.RecordCount() < kRecordsWorthAThread) {
    deferred_ = &index;
    return;
  }
  builderEnded_ = false;
  if (notices.started) notices.started();
  try {
    builder_ = std::thread([this, &index, ended = notices.ended] {
      Fill(index, true);
      builderEnded_.store(true, std::memory_order_release);
      if (ended) ended();
    });
  } catch (const std::system_error&) {
    Fill(index);  // no thread to be had
    if (notices.ended) notices.ended();
  }
}

void PageLookup::Fill(const MemoryFile& index, bool forget) const {
  if (index.RecordSize() != kPageRecordSize || index.RecordCount() <= 0) return;
  const auto records = static_cast<std::uint32_t>(index.RecordCount());
  index_ = &index;
  records_ = records;
  slots_.assign(SlotCountFor(records), Slot{});
  mask_ = static_cast<std::uint32_t>(slots_.size() - 1);

  // Each record's hash is taken a few records ahead of its insert and its slot
  // fetched into the cache then, since the slots are visited in no order.
  constexpr std::uint32_t kAhead = 16;
  std::array<std::uint32_t, kAhead> ahead{};
  const auto hashOf = [&](std::uint32_t record) {
    const std::uint32_t hash = HashOfRecordName(RecordAt(index, record));
    __builtin_prefetch(&slots_[hash & mask_], 1);
    ahead[record % kAhead] = hash;
  };
  for (std::uint32_t record = 0; record < std::min(records, kAhead); ++record) hashOf(record);
  bool fit = true;
  constexpr std::size_t kChunkBytes = std::size_t{kRecordsPerChunk} * kPageRecordSize;
  constexpr std::uint32_t kForgetChunks = 16;
  // More than the largest block of the file cache the system maps at once.
  constexpr std::size_t kCacheBlock = std::size_t{2} << 20;
  constexpr std::uint32_t kChunksKept = 48;
  static_assert(kChunksKept * kChunkBytes > kCacheBlock);
  for (std::uint32_t record = 0; record < records; ++record) {
    // The chunks well behind the record are done with: their pages go, a few
    // chunks at a time. Well behind, as the system maps a large block of the file
    // cache (up to 2 MiB) whole when one page of it is read.
    if (forget && record % (kForgetChunks * kRecordsPerChunk) == 0 &&
        record >= (kForgetChunks + kChunksKept) * kRecordsPerChunk) {
      const std::size_t chunk = record / kRecordsPerChunk - kChunksKept;
      index.ForgetPages((chunk - kForgetChunks) * kChunkBytes, chunk * kChunkBytes);
    }
    if (checkedSize_ >= 0) {
      const std::int32_t offset = RecordTextOffset(RecordAt(index, record));
      fit = fit && offset >= 0 && offset <= checkedSize_;
    }
    const std::uint32_t hash = ahead[record % kAhead];
    if (record + kAhead < records) hashOf(record + kAhead);
    std::uint32_t at = hash & mask_;
    // A name already held keeps its earlier record. The table always has empty
    // slots, so every probe ends.
    while (slots_[at].recordPlusOne != 0) {
      if (slots_[at].hash == hash) {
        const std::uint32_t earlier = slots_[at].recordPlusOne - 1;
        const bool same = NameOf(earlier) == NameOf(record);
        // A look back maps the block of the file cache around that record again;
        // one at a name that repeats keeps the one block of its first record.
        if (forget && !same && earlier + kChunksKept * kRecordsPerChunk < record) {
          const std::size_t block =
              std::size_t{earlier} * kPageRecordSize / kCacheBlock * kCacheBlock;
          index.ForgetPages(block, block + kCacheBlock);
        }
        if (same) break;
      }
      at = (at + 1) & mask_;
    }
    if (slots_[at].recordPlusOne == 0) slots_[at] = Slot{hash, record + 1};
  }
  if (forget) index.ForgetPages(0, static_cast<std::size_t>(index.Size()));
  recordsFit_ = fit;
}

std::string_view PageLookup::NameOf(std::uint32_t record) const {
  return RecordName(RecordAt(*index_, record));
}

std::optional<std::uint32_t> PageLookup::Find(std::string_view name) const {
  Complete();
  // No record holds a name longer than 40 characters.
  if (index_ == nullptr || slots_.empty() || name.size() > PageName::kCapacity) {
    return std::nullopt;
  }
  const std::uint32_t hash = HashOfName(name);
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
