#pragma once

#include <optional>
#include <string>

#include "figure_table.h"
#include "paired_runs.h"

namespace tessary::bench {

// A figure with a goal, met or not.
Figure Goal(std::string what, double value, std::string unit, int decimals, std::string goal,
            bool met, std::string beside = {});
// A figure shown for information, without a goal.
Figure Shown(std::string what, double value, std::string unit, int decimals = 0,
             std::string beside = {});

// Our median beside the peer's, both with their spread, and the goal that ours be
// at most `mostRatio` times the peer's. Without the peer's figure the goal cannot be
// judged.
Figure AgainstPeer(std::string what, const Summary& ours, const std::string& peer,
                   const std::optional<Summary>& theirs, std::string unit, int decimals,
                   double mostRatio);

// Our median against a limit of its own (at most `limit`), the peer's figure beside
// it for comparison.
Figure WithinLimit(std::string what, const Summary& ours, const std::string& peer,
                   const std::optional<Summary>& theirs, std::string unit, int decimals,
                   double limit, const std::string& besideMore = {});

}  // namespace tessary::bench
