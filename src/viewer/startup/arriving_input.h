#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tessary::viewer {

// A document from standard input is shown while it still arrives: the start reads
// until the first page's first screen has come, the rest is read while the user
// reads, and Next, links and search work on what has come.

// Reads standard input until the first page's first screen has come (and the line
// after it, which tells whether the page goes on) or the input ends, with the
// count of bytes and of pages so far on the screen, and gives the document what
// came, whole lines only, and its index in memory. A document without page lines
// is read to its end; Ctrl-C ends the input where it is. Stops with "Unable to open standard input"
// as LoadDocumentAndIndex says, for the input read so far or later.
void ReadInputDocument(ViewerState& state);

// Takes what came since the last look, never waiting, a few MiB at most (more
// wakes the next wait at once): the document grows by its whole lines and its
// index by their pages; at the input's end the rest shows and the encoding is
// decided on the whole. True when the screen shown must be drawn again: it reached
// the end of what had come (the page on it grew, its "Next" may now be due), or
// the encoding changed.
bool TakeArrivedInput(ViewerState& state);

// What waiting for a page that has not come yet ended with.
enum class PageWaitEnd { Arrived, InputEnded, Cancelled };
struct PageWait {
  PageWaitEnd end = PageWaitEnd::InputEnded;
  std::uint32_t record = 0;  // of Arrived
};

// The first record of the page named `name` among those that have come.
std::optional<std::uint32_t> FindArrivedPage(ViewerState& state, std::string_view name);

// Waits for the page named `name` while the input still comes, with the count of
// bytes and pages so far in the text window: until its record comes, the input
// ends without it, or a key cancels the wait (taken; the screen is then put back
// as it was). Ctrl-C ends the input where it is (the machine sees to that), and
// the page is then looked for in what came. Unless cancelled, the screen must be drawn again after
// it.
PageWait WaitForArrivingPage(ViewerState& state, std::string_view name);

}  // namespace tessary::viewer
