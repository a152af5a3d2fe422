#include "document/page_name_order.h"

#include <algorithm>

#include "document/page_lookup.h"
#include "document/page_record.h"
#include "text/ascii_case.h"

namespace tessary::document {

namespace {

std::uint8_t Folded(char c) {
  return static_cast<std::uint8_t>(text::AsciiLower(c));
}

// Eight bytes of the name from `from` in lower case, as a number that orders as
// they do; bytes past the name's end count as 0.
std::uint64_t WordAt(std::string_view name, std::size_t from) {
  std::uint64_t word = 0;
  for (std::size_t i = from; i < from + sizeof word; ++i) {
    word = (word << 8) | (i < name.size() ? Folded(name[i]) : 0);
  }
  return word;
}

// Like a comparison of the names in lower case, byte by byte as unsigned values,
// a shorter name before a longer one that begins with it.
int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const std::uint8_t x = Folded(a[i]);
    const std::uint8_t y = Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::size_t CommonFoldedLength(std::string_view a, std::string_view b) {
  std::size_t length = 0;
  while (length < a.size() && length < b.size() && Folded(a[length]) == Folded(b[length])) {
    ++length;
  }
  return length;
}

}  // namespace

void PageNameOrder::Clear() {
  names_.clear();
  entries_.clear();
}

void PageNameOrder::Build(const MemoryFile& index) {
  Clear();
  const auto records = static_cast<std::uint32_t>(std::max(index.RecordCount(), 0));
  entries_.reserve(records);
  // The records lie chunk after chunk, each chunk a whole number of them.
  std::uint32_t record = 0;
  for (std::size_t c = 0; c < index.ChunkCount(); ++c) {
    const MemoryChunk& chunk = index.Chunk(c);
    for (std::size_t at = 0; at + kPageRecordSize <= chunk.size && record < records;
         at += kPageRecordSize, ++record) {
      const std::string_view name = RecordName(chunk.data.get() + at);
      entries_.push_back(Entry{WordAt(name, 0), WordAt(name, sizeof(std::uint64_t)),
                               static_cast<std::uint32_t>(names_.size()),
                               static_cast<std::uint8_t>(name.size()), record});
      names_ += name;
    }
  }
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    const std::string_view x = NameOf(a);
    const std::string_view y = NameOf(b);
    if (const int folded = CompareFolded(x, y); folded != 0) return folded < 0;
    if (x != y) return x < y;
    return a.record < b.record;
  });
  // The same name twice: the first record is the one a link leads to.
  entries_.erase(
      std::unique(entries_.begin(), entries_.end(),
                  [this](const Entry& a, const Entry& b) { return NameOf(a) == NameOf(b); }),
      entries_.end());
  entries_.shrink_to_fit();
}

std::string_view PageNameOrder::NameAt(std::size_t position) const {
  return NameOf(entries_[position]);
}

PageNameOrder::Candidates PageNameOrder::Complete(std::string_view typed) const {
  const auto begin = std::partition_point(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return CompareFolded(NameOf(e), typed) < 0;
  });
  const auto end = std::partition_point(begin, entries_.end(), [&](const Entry& e) {
    const std::string_view name = NameOf(e);
    return CompareFolded(name.substr(0, std::min(name.size(), typed.size())), typed) <= 0;
  });
  Candidates candidates;
  candidates.first = static_cast<std::size_t>(begin - entries_.begin());
  candidates.count = static_cast<std::size_t>(end - begin);
  if (candidates.count == 0) return candidates;
  // Sorted so, the first and the last share what all of them share.
  const std::string_view first = NameOf(*begin);
  candidates.common = first.substr(0, CommonFoldedLength(first, NameOf(*(end - 1))));
  return candidates;
}

std::size_t PageNameOrder::FindIgnoringCase(std::string_view name) const {
  const Candidates candidates = Complete(name);
  if (candidates.count == 0 || NameAt(candidates.first).size() != name.size()) return Size();
  return candidates.first;
}

}  // namespace tessary::document
