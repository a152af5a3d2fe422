#pragma once

#include <string>
#include <string_view>

namespace tessary::viewer {

// The document's name without its extension: cut just before the first "." of its
// last path component, so "../docs/guide.tsy" gives "../docs/guide" and "./guide"
// stays "./guide". A last component that begins with "." leaves an empty base name
// in that directory ("docs/.tsy" gives "docs/").
std::string WithoutExtension(std::string_view name);

}  // namespace tessary::viewer
