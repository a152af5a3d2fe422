#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "document/page_record.h"
#include "text/short_string.h"
#include "viewer/state/screen_history.h"

namespace tessary::viewer {

// One screen as it was shown, enough to show it again exactly: the page with the
// screen's offset and its lines to the page's end, the heading, the offsets that
// "Previous" walks back through, and the link that was highlighted.
struct Visit {
  document::PageRecord page;
  PageName heading;
  ScreenHistory screens;
  std::int16_t selection = 1;
};

// The screens left by following page links, to go back to them and forward again
// as browsers do. Paging within a page is not a step. Each list keeps at most
// kCapacity screens; beyond that the oldest is forgotten.
class VisitHistory {
 public:
  static constexpr std::size_t kCapacity = 100;

  // A page link is followed from the screen shown: that screen can be gone back
  // to, and what lay forward is dropped.
  void Leave(const Visit& shown);
  // The screen before the one shown, which then lies forward; nothing at the start.
  std::optional<Visit> Back(const Visit& shown);
  // The screen gone back from last, which the one shown then lies before; nothing
  // when no step was gone back.
  std::optional<Visit> Forward(const Visit& shown);

  // Lets `change` rewrite every screen kept, back and forward alike (the document
  // was read again: each is found anew in the new text).
  void ForEach(const std::function<void(Visit&)>& change) {
    for (Visit& visit : back_) change(visit);
    for (Visit& visit : forward_) change(visit);
  }

  std::size_t BackSteps() const { return back_.size(); }
  std::size_t ForwardSteps() const { return forward_.size(); }

 private:
  static void Keep(std::deque<Visit>& list, const Visit& visit);
  // The last screen of `from`, the one shown kept in `to`.
  static std::optional<Visit> Step(std::deque<Visit>& from, std::deque<Visit>& to,
                                   const Visit& shown);
  std::deque<Visit> back_;
  std::deque<Visit> forward_;
};

}  // namespace tessary::viewer
