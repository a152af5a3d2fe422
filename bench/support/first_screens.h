#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bench_programs.h"

namespace tessary::bench {

// A program's first complete screen: the milliseconds from its spawn to the last
// byte of it, and the most memory it had resident then (VmHWM).
struct FirstScreen {
  double milliseconds = 0;
  std::optional<std::uint64_t> peakBytes;
};

// The viewer on the document `name` (beside its kept index) until the screen shows
// `heading`, then ended.
std::optional<FirstScreen> TessaryFirstScreen(const Setup& setup, const std::string& name,
                                              const std::string& heading);

// The viewer on the document without an index, until its index build asks for a
// key (the index is then written); the key, the first page, the end. Nullopt when
// the build did not end.
std::optional<double> TessaryIndexBuilt(const Setup& setup, const std::string& name,
                                        const std::string& heading);

// less on the file until the screen shows `text`, then ended.
std::optional<FirstScreen> LessFirstScreen(const Setup& setup, const std::string& path,
                                           const std::string& text);

}  // namespace tessary::bench
