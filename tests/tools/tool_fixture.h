#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_directory.h"
#include "tools/offscreen_machine.h"

namespace tessary::tools::testing {

// A temporary directory that the tools take relative names from, with an
// environment of our own (no PATH unless a test sets one), removed afterwards.
class ToolFixture {
  test_support::TempDirectory scratch_;  // first: the directory exists before the rest

 public:
  // Writes the lines, each ended by CR LF, and the end-of-file mark.
  void WriteDocument(std::string_view name, const std::vector<std::string>& lines);
  void WriteFile(std::string_view name, std::string_view bytes);
  std::string ReadFile(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // Every entry below the directory, relative to it, sorted.
  std::vector<std::string> Entries() const;

  std::string PathOf(std::string_view name) const { return directory + "/" + std::string(name); }

  ToolContext Context() const;

  std::string directory = scratch_.Path();
  std::map<std::string, std::string> environment;
};

// n copies of the text.
std::string Repeat(std::string_view text, int n);

}  // namespace tessary::tools::testing
