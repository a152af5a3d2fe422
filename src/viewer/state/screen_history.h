#pragma once

#include <cstdint>
#include <vector>

namespace tessary::viewer {

// The start offsets of the earlier screens of the page shown, most recent on top.
// It grows with the page: a page of any length can be paged back to its first
// screen.
struct ScreenHistory {
  std::vector<std::int32_t> offsets;

  void Push(std::int32_t offset) { offsets.push_back(offset); }
  // The top entry; precondition !Empty().
  std::int32_t Top() const { return offsets.back(); }
  // Removes and returns the top entry; 0 when empty.
  std::int32_t Pop();
  void Clear() { offsets.clear(); }
  bool Empty() const { return offsets.empty(); }
  int Depth() const { return static_cast<int>(offsets.size()); }
};

}  // namespace tessary::viewer
