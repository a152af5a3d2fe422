#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace tessary::viewer {

// A name without its last extension: cut just before the last "." of its last
// path component, so "../docs/guide.tsy" gives "../docs/guide", "my.notes.tsy"
// gives "my.notes" and "./guide" and "my.d/guide" stay whole. A last component
// that begins with its only "." leaves an empty base name in that directory
// ("docs/.tsy" gives "docs/").
std::string WithoutExtension(std::string_view name);

// The base name of the document a name opens, to which ".tsy" and ".ndx" are
// added: the name whole when a document of that name with ".tsy" exists, so that
// "my.notes" opens my.notes.tsy; otherwise the name without its last extension, so
// that "MANUAL.TXT" opens MANUAL.TSY.
std::string DocumentBaseName(platform::DosFiles& files, std::string_view name);

}  // namespace tessary::viewer
