#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_trust.h"

namespace tessary::viewer {

// A file the search found but would not run (see platform::JudgeRunnable), and
// why; the search went on past it.
struct PassedOver {
  std::string path;  // its full path
  platform::Distrust reason = platform::Distrust::None;

  bool operator==(const PassedOver&) const = default;
};

// Where a search notes the candidates it passed over, each once; nullptr: nowhere.
using PassedOverList = std::vector<PassedOver>*;

// Searches for a file: first the name itself (taken from the current directory
// unless it is absolute), then each directory of the list in order, the list's
// entries separated by ":" and joined to the name with a "/" unless they already
// end in one. An empty entry is the current directory again; an absolute name is
// only tested where it is. A try succeeds when the entry is a regular file (with
// `executable`, one that may be executed) that this user may run: one that another
// user could have planted or changed is passed over. Names match ignoring letter
// case; a name that holds a NUL byte matches nothing.
// Returns the first successful name exactly as tried, or empty.
std::string SearchPathList(platform::DosFiles& files, std::string_view name,
                           std::string_view searchList, bool executable = false,
                           PassedOverList passedOver = nullptr);

// The program a program link names, by its base name (the link text without
// extension): ".com", ".exe" and ".bat" in the current directory, then ".com" along
// the search list, then ".exe", then ".bat", and last the base name itself when it
// is an executable file in the current directory or along the list. A base name
// whose last component is empty (the link text began with ".") finds nothing, and
// so does one that holds a NUL byte, which no file name can hold.
// Returns the name as tried, or empty.
std::string FindProgram(platform::DosFiles& files, std::string_view baseName,
                        std::string_view searchList, PassedOverList passedOver = nullptr);

// The full path of a name: joined to the current directory (the files' base
// directory) when relative, "." and ".." components resolved, and the last
// component in the letter case it has on disk. Where resolving ".." lexically
// would leave the file (through a linked directory), the joined path is kept.
std::string FullPath(const platform::DosFiles& files, std::string_view name);

// The executable file of that name in the first absolute directory of the search
// list that holds one this user may run, or empty. Relative entries, the empty one
// included, name the current directory and are passed over, as is the name itself:
// a program named without a directory never comes from wherever the viewer happens
// to be.
std::string SearchAbsoluteDirectories(platform::DosFiles& files, std::string_view name,
                                      std::string_view searchList,
                                      PassedOverList passedOver = nullptr);

// True when the path names a batch file: its last component ends in ".BAT",
// ignoring case. A directory whose name holds ".BAT" does not count.
bool IsBatchFile(std::string_view fullPath);

}  // namespace tessary::viewer
