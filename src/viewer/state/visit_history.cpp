/*
 * Moves screens between two bounded lists, so that a step back can be reversed by a step forward
 * until a page link is followed.
 */
#include "viewer/state/visit_history.h"

namespace tessary::viewer {

void VisitHistory::Keep(std::deque<Visit>& list, const Visit& visit) {
  if (list.size() == kCapacity) list.pop_front();
  list.push_back(visit);
}

void VisitHistory::Leave(const Visit& shown) {
  Keep(back_, shown);
  forward_.clear();
}

std::optional<Visit> VisitHistory::Step(std::deque<Visit>& from, std::deque<Visit>& to,
                                        const Visit& shown) {
  // Returning before Keep means a step that leads nowhere does not store the shown screen in the
  // other list.
  if (from.empty()) return std::nullopt;
  const Visit next = from.back();
  from.pop_back();
  Keep(to, shown);
  return next;
}

std::optional<Visit> VisitHistory::Back(const Visit& shown) {
  return Step(back_, forward_, shown);
}

std::optional<Visit> VisitHistory::Forward(const Visit& shown) {
  return Step(forward_, back_, shown);
}

}  // namespace tessary::viewer
