/*
 * Each step back or forward puts the shown screen on the opposite list, so the step can be undone.
 */
#include "viewer/navigation/visit_history.h"

namespace tessary::viewer {

void VisitHistory::Keep(std::deque<Visit>& list, const Visit& visit) {
  // When the list is full, the oldest visit gives way.
  if (list.size() == kCapacity) list.pop_front();
  list.push_back(visit);
}

void VisitHistory::Leave(const Visit& shown) {
  Keep(back_, shown);
  forward_.clear();
}

std::optional<Visit> VisitHistory::Back(const Visit& shown) {
  // An empty list returns before `shown` is kept, changing nothing.
  if (back_.empty()) return std::nullopt;
  const Visit before = back_.back();
  back_.pop_back();
  Keep(forward_, shown);
  return before;
}

std::optional<Visit> VisitHistory::Forward(const Visit& shown) {
  if (forward_.empty()) return std::nullopt;
  const Visit after = forward_.back();
  forward_.pop_back();
  Keep(back_, shown);
  return after;
}

}  // namespace tessary::viewer
