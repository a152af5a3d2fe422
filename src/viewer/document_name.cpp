/*
 * Works out a document's base name, trying the whole name before cutting off an extension.
 */
#include "viewer/document_name.h"

namespace tessary::viewer {

std::string WithoutExtension(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t leafStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  // A dot before leafStart belongs to a directory: in "my.d/guide" it is at 2 and leafStart is 5,
  // so nothing is cut.
  const bool inLeaf = dot != std::string_view::npos && dot >= leafStart;
  return std::string(inLeaf ? name.substr(0, dot) : name);
}

std::string DocumentBaseName(platform::DosFiles& files, std::string_view name) {
  std::string whole(name);
  if (!whole.empty() && files.IsRegularFile(whole + ".tsy")) return whole;
  return WithoutExtension(name);
}

}  // namespace tessary::viewer
