/*
 * Finds directory entries without regard to ASCII letter case, either by reading the directory for
 * one question or from listings kept in memory. Both ways share the same walk and the same choice
 * among equal names, so they agree as long as the directory does not change.
 */
#include "platform/directory_listings.h"

#include <dirent.h>

#include <functional>

#include "text/ascii_case.h"

namespace tessary::platform {

namespace {

// Calls `visit` with each entry's name; false when the directory cannot be read.
bool ForEachEntry(const std::string& directory,
                  const std::function<void(std::string_view)>& visit) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) visit(entry->d_name);
  ::closedir(dir);
  return true;
}

// Of several names that differ only in case, the first in byte order.
void KeepFirst(std::string& best, std::string_view candidate) {
  // An empty best means none yet. Of "README" and "Readme" the first wins, whatever order readdir
  // gives them in.
  if (best.empty() || candidate < best) best = std::string(candidate);
}

}  // namespace

std::string FindEntryIgnoringCase(const std::string& directory, std::string_view leaf) {
  std::string best;
  ForEachEntry(directory, [&](std::string_view candidate) {
    if (text::EqualIgnoringAsciiCase(candidate, leaf)) {
      KeepFirst(best, candidate);
    }
  });
  return best;
}

std::string DirectoryListings::EntryLike(const std::string& directory, std::string_view leaf) {
  // Held during the reading too, so that threads asking for the same new directory read it once.
  const std::lock_guard<std::mutex> lock(mutex_);
  auto listing = listings_.find(directory);
  if (listing == listings_.end()) {
    Listing names;
    // A directory that cannot be read leaves an empty listing, which is kept and counted too.
    ForEachEntry(directory, [&](std::string_view candidate) {
      KeepFirst(names[text::AsciiLowerCase(candidate)], candidate);
    });
    ++read_;
    listing = listings_.emplace(directory, std::move(names)).first;
  }
  const auto found = listing->second.find(text::AsciiLowerCase(leaf));
  return found == listing->second.end() ? std::string() : found->second;
}

std::size_t DirectoryListings::DirectoriesRead() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return read_;
}

}  // namespace tessary::platform
