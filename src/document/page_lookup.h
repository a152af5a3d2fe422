#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "document/background_work.h"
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
  //
  // With a document size (not negative), the build also checks every record's text
  // offset against it (RecordsFit), so that a kept index need not be read whole
  // before the first page. A build in a thread tells `notices` (WorkNotices), and
  // lets the system take back the index's pages as it passes them (for a mapped
  // index): only the table stays in memory.
  void BuildInBackground(const MemoryFile& index, std::int32_t documentSize = -1,
                         const WorkNotices& notices = {});
  // True when RecordsFit answers without waiting for a thread: the build in a
  // thread has ended, or none runs (a build left for the first question is done
  // at once when asked, as it is small).
  bool BuildEnded() const {
    return !builder_.joinable() || builderEnded_.load(std::memory_order_acquire);
  }
  // Whether every record's text offset lay in 0..documentSize, the size given to
  // BuildInBackground; true when none was given. Waits for the build.
  bool RecordsFit() const {
    Complete();
    return recordsFit_;
  }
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

  // Counts the indexes the table was built for (every Clear and build): what is
  // worked out from the same index as the table can tell when it is out of date.
  std::uint64_t Generation() const { return generation_; }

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
  // The build itself, in whichever thread or question; `forget`: the index's pages
  // are let go behind it.
  void Fill(const MemoryFile& index, bool forget = false) const;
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
  std::uint64_t generation_ = 0;
  mutable std::atomic<bool> builderEnded_{false};
  // The document size the records are checked against (negative: none), and
  // whether all of them fit it.
  std::int32_t checkedSize_ = -1;
  mutable bool recordsFit_ = true;
};

// A record's page name as it lies in the index: its length byte, at most 40, and
// that many characters.
std::string_view RecordName(const std::uint8_t* record);

}  // namespace tessary::document
