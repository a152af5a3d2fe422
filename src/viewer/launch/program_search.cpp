/*
 * Finds the file a program name stands for and turns it into a full path. FindProgram tries the
 * extensions through SearchPathList, while SearchAbsoluteDirectories is the stricter walk that
 * leaves out the current directory. Both walks put each candidate to Accepts, which tests the file
 * and notes the ones it refuses, and both report failure as an empty string. FullPath is applied
 * to a name already found, since the searches return it as tried.
 */
#include "viewer/launch/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "text/ascii_case.h"

namespace tessary::viewer {

namespace {

constexpr std::array<std::string_view, 3> kExtensions = {".com", ".exe", ".bat"};

// An empty directory gives the bare name, which is how an empty list entry comes to mean the
// current directory.
std::string JoinDirectory(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path(directory);
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// "." and ".." resolved by the text of the path alone; ".." at the root stays there.
std::string NormalisePath(std::string_view absolute) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs up to and including size(), so the last part is handled even when it is empty; start then
  // becomes size() + 1 and the loop ends. "/a/./b/../c" gives the parts a and c, hence "/a/c"; no
  // parts at all give "/".
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string_view::npos) end = absolute.size();
    const std::string_view part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string_view part : parts) {
    path += '/';
    path += part;
  }
  return path.empty() ? "/" : path;
}

// Compares device and inode, so two spellings of one file match. When neither path can be examined
// they count as the same, which lets FullPath normalise the name of a file that does not exist.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) != 0) return ::stat(b.c_str(), &second) != 0;
  return ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool EndsWithEmptyComponent(std::string_view baseName) {
  return baseName.empty() || baseName.back() == '/';
}

// True when the name is a file the search takes: it exists as the try asks and
// nobody but this user or root could have put it there. Another is noted once.
bool Accepts(platform::DosFiles& files, const std::string& candidate, bool executable,
             PassedOverList passedOver) {
  // The file test comes first, so a missing candidate is never noted as passed over.
  if (!files.IsRegularFile(candidate, executable)) return false;
  const platform::Distrust verdict = platform::JudgeRunnable(files.Resolve(candidate));
  if (verdict == platform::Distrust::None) return true;
  if (passedOver != nullptr) {
    PassedOver noted{FullPath(files, candidate), verdict};
    // FindProgram tries the current directory in both of its rounds, so the same file can be
    // refused twice; comparing full path and reason keeps one entry.
    if (std::find(passedOver->begin(), passedOver->end(), noted) == passedOver->end()) {
      passedOver->push_back(std::move(noted));
    }
  }
  return false;
}

}  // namespace

std::string SearchPathList(platform::DosFiles& files, std::string_view name,
                           std::string_view searchList, bool executable,
                           PassedOverList passedOver) {
  if (name.find('\0') != std::string_view::npos) return {};
  std::string itself(name);
  if (Accepts(files, itself, executable, passedOver)) return itself;
  if (name.empty() || name.front() == '/') return {};
  std::size_t start = 0;
  // An empty entry at the front or in the middle is tried, but the one after a final ":" is not:
  // "/bin:" ends the loop once start reaches 5.
  while (start < searchList.size()) {
    std::size_t end = searchList.find(':', start);
    if (end == std::string_view::npos) end = searchList.size();
    std::string candidate = JoinDirectory(searchList.substr(start, end - start), name);
    if (Accepts(files, candidate, executable, passedOver)) return candidate;
    start = end + 1;
  }
  return {};
}

std::string FindProgram(platform::DosFiles& files, std::string_view baseName,
                        std::string_view searchList, PassedOverList passedOver) {
  if (EndsWithEmptyComponent(baseName) || baseName.find('\0') != std::string_view::npos) {
    return {};
  }
  const std::string base(baseName);
  // Every extension in the current directory before the search list is used, and
  // along the list every directory for ".com" before any for ".exe".
  for (const std::string_view extension : kExtensions) {
    // With an empty list SearchPathList tests just the name itself, which confines this round to
    // the current directory.
    std::string found = SearchPathList(files, base + std::string(extension), {}, false, passedOver);
    if (!found.empty()) return found;
  }
  for (const std::string_view extension : kExtensions) {
    std::string found =
        SearchPathList(files, base + std::string(extension), searchList, false, passedOver);
    if (!found.empty()) return found;
  }
  // Without an extension to mark it as a program, the file must have execute permission.
  return SearchPathList(files, base, searchList, /*executable=*/true, passedOver);
}

std::string FullPath(const platform::DosFiles& files, std::string_view name) {
  std::string joined = files.Resolve(name);
  if (joined.empty() || joined.front() != '/') {
    // If the current directory cannot be read, the name is joined to "/" so that the result is
    // still absolute.
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    joined = JoinDirectory(error ? std::string_view("/") : std::string_view(current), joined);
  }
  std::string normalised = NormalisePath(joined);
  return SameFile(normalised, joined) ? normalised : joined;
}

std::string SearchAbsoluteDirectories(platform::DosFiles& files, std::string_view name,
                                      std::string_view searchList, PassedOverList passedOver) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  std::size_t start = 0;
  while (start < searchList.size()) {
    std::size_t end = searchList.find(':', start);
    if (end == std::string_view::npos) end = searchList.size();
    const std::string_view directory = searchList.substr(start, end - start);
    // Skipping other entries also skips the empty one, which JoinDirectory would turn into the
    // bare name.
    if (!directory.empty() && directory.front() == '/') {
      std::string candidate = JoinDirectory(directory, name);
      if (Accepts(files, candidate, /*executable=*/true, passedOver)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

bool IsBatchFile(std::string_view fullPath) {
  constexpr std::string_view kBatch = ".BAT";
  // Only the leaf is compared, so "/x.bat/run" is no batch file; the length check keeps the substr
  // start from wrapping below zero.
  const std::size_t slash = fullPath.find_last_of('/');
  const std::string_view leaf =
      slash == std::string_view::npos ? fullPath : fullPath.substr(slash + 1);
  if (leaf.size() < kBatch.size()) return false;
  const std::string_view ending = leaf.substr(leaf.size() - kBatch.size());
  return text::EqualIgnoringAsciiCase(ending, kBatch);
}

}  // namespace tessary::viewer
