/*
 * Keeps the files of one test in the fixture's temporary directory and hands the tools a context
 * that points there. Names go through PathOf, so writing, reading and listing agree on one root,
 * and a failed open or write throws rather than letting a test go on with wrong bytes.
 */
#include "tools/tool_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/document_bytes.h"

namespace tessary::tools::testing {

void ToolFixture::WriteDocument(std::string_view name, const std::vector<std::string>& lines) {
  WriteFile(name, test_support::Document(lines));
}

void ToolFixture::WriteFile(std::string_view name, std::string_view bytes) {
  const std::filesystem::path path = PathOf(name);
  // The stream creates no directories, so a name such as "a/b.tsy" needs "a" made first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ToolFixture::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + PathOf(name));
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool ToolFixture::Exists(std::string_view name) const {
  return std::filesystem::exists(PathOf(name));
}

std::vector<std::string> ToolFixture::Entries() const {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    entries.push_back(std::filesystem::relative(entry.path(), directory).string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare with a literal list.
  std::sort(entries.begin(), entries.end());
  return entries;
}

ToolContext ToolFixture::Context() const {
  // The lookup holds this fixture by pointer: it sees later changes to environment and must not
  // outlive the fixture.
  return ToolContext{directory, [this](std::string_view name) -> std::optional<std::string> {
                       const auto found = environment.find(std::string(name));
                       if (found == environment.end()) return std::nullopt;
                       return found->second;
                     }};
}

std::string Repeat(std::string_view text, int n) {
  std::string repeated;
  for (int i = 0; i < n; ++i) repeated += text;
  return repeated;
}

}  // namespace tessary::tools::testing
