#include "viewer/state/screen_history.h"

#include <algorithm>

namespace tessary::viewer {

void ScreenHistory::Push(std::int32_t offset) {
  if (depth == kCapacity) {
    std::shift_left(offsets.begin(), offsets.end(), 1);
    --depth;
  }
  offsets[static_cast<std::size_t>(depth)] = offset;
  ++depth;
}

std::int32_t ScreenHistory::Pop() {
  if (depth == 0) return 0;
  --depth;
  return offsets[static_cast<std::size_t>(depth)];
}

}  // namespace tessary::viewer
