#pragma once

#include <functional>

namespace tessary::document {

// What a piece of work on a thread of its own tells whoever waits for its result:
// `started` on the caller's thread before the thread starts, `ended` on that thread
// once, when it stops, finished or not. Either may be empty.
struct WorkNotices {
  std::function<void()> started;
  std::function<void()> ended;
};

}  // namespace tessary::document
