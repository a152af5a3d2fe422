#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/memory_file.h"

namespace tessary::document {

// The page names of an index sorted ignoring ASCII letter case, for completing a
// name from its first characters as the user types them. Each distinct name is
// kept once, with the first record that holds it; names that differ only in case
// are different pages and both kept. The names are copied: the order does not
// depend on the index once built.
class PageNameOrder {
 public:
  // The names that begin with a typed text, ignoring letter case.
  struct Candidates {
    std::size_t first = 0;  // the position of the first of them in the order
    std::size_t count = 0;
    // The longest start they all share ignoring case, spelled as the first of them
    // spells it; empty when there is none.
    std::string_view common;
  };

  // Replaces the order by one of every record's name.
  void Build(const MemoryFile& index);
  void Clear();

  std::size_t Size() const { return entries_.size(); }
  // The memory the order holds, for the benchmark.
  std::size_t Bytes() const { return names_.capacity() + entries_.capacity() * sizeof(Entry); }
  std::string_view NameAt(std::size_t position) const;
  std::uint32_t RecordAt(std::size_t position) const { return entries_[position].record; }

  // In a time that grows with the logarithm of the number of names.
  Candidates Complete(std::string_view typed) const;
  // The position of a name equal to `name` ignoring case (the first such in the
  // order), or Size() when there is none.
  std::size_t FindIgnoringCase(std::string_view name) const;

 private:
  struct Entry {
    // The first sixteen bytes of the name in lower case, each eight with the first
    // in the highest byte: most comparisons are decided by them alone.
    std::uint64_t head = 0;
    std::uint64_t next = 0;
    std::uint32_t offset = 0;  // where the name lies in names_
    std::uint8_t length = 0;
    std::uint32_t record = 0;
  };

  std::string_view NameOf(const Entry& entry) const {
    return std::string_view(names_).substr(entry.offset, entry.length);
  }

  std::string names_;  // every name, one after the other
  std::vector<Entry> entries_;
};

}  // namespace tessary::document
