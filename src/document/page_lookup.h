#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "document/memory_file.h"

namespace tessary::document {

// Finds index records by page name in a time that does not grow with the number of
// pages: an open-addressing hash table of record numbers, built in one pass over a
// loaded index. The names themselves stay in the index; the table keeps a 32-bit
// hash and the record number of the first record of each distinct name.
//
// The table belongs to the index it was built from and must be built again
// whenever that index is loaded or rebuilt. The index must outlive the table's
// use, as it does in the viewer's state.
class PageLookup {
 public:
  PageLookup() = default;
  ~PageLookup() { Join(); }
  PageLookup(const PageLookup&) = delete;
  PageLookup& operator=(const PageLookup&) = delete;

  // Replaces the table by one for every record of the index. When names repeat,
  // the first record of a name is the one found.
  void Build(const MemoryFile& index);
  // The same out of the way of the start-up: a large index in a thread of its own,
  // a small one on the first question (the first link followed), since filling it
  // takes less than starting a thread but still delays the first page. Every other
  // call waits for the thread or fills the table first. The index must not change
  // (be closed or loaded again) before Clear or another build.
  void BuildInBackground(const MemoryFile& index);
  // Forgets the index; Find then finds nothing.
  void Clear();
  // Takes in the records that `index` gained at its end since the table was built
  // from it (an index that grows as its document arrives); builds the table when it
  // was built from no index or another. Cheap for a few records: the table is built
  // again only when it is to grow.
  void AddNewRecords(const MemoryFile& index);

  // The first record whose name is exactly `name` (same length, same bytes, letter
  // case counting), or none.
  std::optional<std::uint32_t> Find(std::string_view name) const;

  // The bytes the table occupies, for the benchmark.
  std::size_t TableBytes() const {
    Complete();
    return slots_.capacity() * sizeof(Slot);
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t recordPlusOne = 0;  // 0: an empty slot
  };

  std::string_view NameOf(std::uint32_t record) const;
  // The build itself, in whichever thread or question.
  void Fill(const MemoryFile& index) const;
  // Ends a build in the background, if one runs.
  void Join() const {
    if (builder_.joinable()) builder_.join();
  }
  // That, or does the build left for the first question.
  void Complete() const;
  // Puts one record into a table with room for it.
  void Insert(std::uint32_t record) const;

  // The table is what the index says, worked out ahead: a question may finish
  // working it out, so it changes under const.
  mutable const MemoryFile* index_ = nullptr;
  mutable std::vector<Slot> slots_;
  mutable std::uint32_t mask_ = 0;
  mutable std::uint32_t records_ = 0;             // of index_, in the table
  mutable const MemoryFile* deferred_ = nullptr;  // the index to fill from when asked
  mutable std::thread builder_;
};

// A record's page name as it lies in the index: its length byte, at most 40, and
// that many characters.
std::string_view RecordName(const std::uint8_t* record);

}  // namespace tessary::document
