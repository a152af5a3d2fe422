#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tessary::platform {

// The entry of a directory whose name equals `leaf` ignoring ASCII letter case, read
// from the directory now; of several, the first in byte order. Empty when none does
// or the directory cannot be read.
std::string FindEntryIgnoringCase(const std::string& directory, std::string_view leaf);

// The same answers from listings kept for a run: each directory is read once, the
// first time a name in it is asked for, and later names are matched against what
// it held then. For work that looks up many names in directories nobody changes
// meanwhile (the author tools' program lookups); the viewer, whose children may
// change them, reads each afresh. Safe for several threads.
class DirectoryListings {
 public:
  std::string EntryLike(const std::string& directory, std::string_view leaf);
  // How many directories have been read, for tests and figures.
  std::size_t DirectoriesRead() const;

 private:
  // Per directory: each name folded to lower case, with its entry.
  using Listing = std::map<std::string, std::string, std::less<>>;
  mutable std::mutex mutex_;
  std::map<std::string, Listing, std::less<>> listings_;
  std::size_t read_ = 0;
};

}  // namespace tessary::platform
