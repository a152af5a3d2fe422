#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessary::bench {

// The time from the end of a save to the viewer's screen showing the saved text, in
// milliseconds: the median over `rounds` saves, each a new file renamed over a
// generated document of about `bytes` bytes (WriteGeneratedDocument) with one line
// of its home page changed, as an editor saves. The viewer at `binary` runs in an
// 80x25 pseudo-terminal and gets no key meanwhile. nullopt when it could not be
// started or a save never showed.
std::optional<double> MedianReloadMs(const std::string& binary, std::uint64_t bytes,
                                     int rounds = 5);

}  // namespace tessary::bench
