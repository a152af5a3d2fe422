/*
 * Settles which path a document is opened by. FindDocument first tries the name as it stands and
 * asks DocumentDirectories for its list only when that fails. The list is built afresh on each
 * call, from the environment and from the program's own location. A failed search is no error
 * here: the name comes back unchanged.
 */
#include "viewer/document_search.h"

namespace tessary::viewer {

namespace {

constexpr std::string_view kGuideDirectory = "/share/tessary";

// BINDIR/../share/tessary, formed from the program's file without asking the file
// system, so that any prefix (and a DESTDIR tree) finds its own guide.
std::optional<std::string> InstalledGuideDirectory(platform::Machine& machine) {
  const std::optional<std::string> program = machine.ProgramFile();
  if (!program) return std::nullopt;
  const std::size_t binSlash = program->rfind('/');
  if (binSlash == std::string::npos) return std::nullopt;
  const std::string_view binDirectory = std::string_view(*program).substr(0, binSlash);
  // For "/usr/bin/tessary" binDirectory is "/usr/bin", the prefix "/usr" and the result
  // "/usr/share/tessary". For "/bin/tessary" the prefix is empty, which leaves "/share/tessary".
  const std::size_t prefixSlash = binDirectory.rfind('/');
  const std::string_view prefix = prefixSlash == std::string_view::npos
                                      ? std::string_view()
                                      : binDirectory.substr(0, prefixSlash);
  return std::string(prefix) + std::string(kGuideDirectory);
}

}  // namespace

std::vector<std::string> DocumentDirectories(platform::Machine& machine) {
  std::vector<std::string> directories;
  if (const std::optional<std::string> path = machine.Environment(kDocumentPathVariable)) {
    std::size_t start = 0;
    while (start <= path->size()) {
      std::size_t end = path->find(':', start);
      if (end == std::string::npos) end = path->size();
      // Empty entries are dropped: "a::b" gives start 0, 2 and 3, and the entry at 2 has end equal
      // to start.
      if (end > start) directories.push_back(path->substr(start, end - start));
      start = end + 1;
    }
  }
  if (std::optional<std::string> guide = InstalledGuideDirectory(machine)) {
    directories.push_back(std::move(*guide));
  }
  return directories;
}

std::string FindDocument(platform::Machine& machine, std::string_view basePath) {
  std::string name(basePath);
  platform::DosFiles& files = machine.Files();
  if (name.empty() || name.find('/') != std::string::npos || files.IsRegularFile(name + ".tsy")) {
    return name;
  }
  for (std::string candidate : DocumentDirectories(machine)) {
    candidate += '/';
    candidate += name;
    if (files.IsRegularFile(candidate + ".tsy")) return candidate;
  }
  return name;
}

}  // namespace tessary::viewer
