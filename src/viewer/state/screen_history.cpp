/*
 * Pops the newest screen offset; an empty history gives 0 instead.
 */
#include "viewer/state/screen_history.h"

namespace tessary::viewer {

std::int32_t ScreenHistory::Pop() {
  if (offsets.empty()) return 0;
  const std::int32_t top = offsets.back();
  offsets.pop_back();
  return top;
}

}  // namespace tessary::viewer
