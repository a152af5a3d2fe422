#pragma once

#include <array>
#include <cstdint>

namespace tessary::viewer {

// The start offsets of the earlier screens of the page shown, most recent on top.
// It holds every screen of the longest page: 255 lines at 18 lines a screen make
// 15 screens, so 14 earlier ones; a push beyond the capacity drops the oldest
// entry instead of writing past the stack.
struct ScreenHistory {
  static constexpr int kCapacity = 16;
  std::array<std::int32_t, kCapacity> offsets{};
  std::int16_t depth = 0;

  void Push(std::int32_t offset);
  // The top entry; precondition depth > 0.
  std::int32_t Top() const { return offsets[static_cast<std::size_t>(depth - 1)]; }
  // Removes and returns the top entry; 0 when empty.
  std::int32_t Pop();
  void Clear() { depth = 0; }
  bool Empty() const { return depth == 0; }
};

}  // namespace tessary::viewer
