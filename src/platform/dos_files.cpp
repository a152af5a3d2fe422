#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tessary::platform {

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Alphabetical order ignoring letter case; names equal but for case in the order
// of their bytes, so that the order is total and the same on every run.
bool ComesBeforeByName(std::string_view a, std::string_view b) {
  const auto folded = [](char c) { return static_cast<unsigned char>(Lower(c)); };
  const bool before =
      std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                   [&](char x, char y) { return folded(x) < folded(y); });
  if (before || !EqualIgnoringCase(a, b)) return before;
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

int DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    case EBADF:
      return kDosInvalidHandle;
    default:
      return kDosAccessDenied;
  }
}

std::string_view TrimTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

bool PathIsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with one backtrack point for the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::uint32_t PackDosStamp(int year, int month, int day, int hour, int minute, int second) {
  year = std::clamp(year, 1980, 2107);
  const std::uint32_t date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const std::uint32_t time =
      static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

DosFiles::DosFiles(std::string baseDirectory) : base_(std::move(baseDirectory)) {}

DosFiles::~DosFiles() {
  for (Handle handle : open_) ::close(handle);
}

std::string DosFiles::Join(std::string_view name) const {
  name = TrimTrailingBlanks(name);
  if (base_.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
  std::string path = base_;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string DosFiles::Resolve(std::string_view name) const {
  std::string path = Join(name);
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) == 0) return path;
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return path;
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    // Of several names that differ only in case, take the first in name order.
    if (EqualIgnoringCase(candidate, leaf) && (best.empty() || candidate < best)) {
      best = std::string(candidate);
    }
  }
  ::closedir(dir);
  if (best.empty()) return path;
  return slash == std::string::npos ? best : directory + best;
}

std::optional<DosFiles::Handle> DosFiles::Open(std::string_view name, Access access) {
  const std::string path = Resolve(name);
  if (path.empty() || PathIsDirectory(path)) {
    lastError_ = path.empty() ? kDosFileNotFound : kDosAccessDenied;
    return std::nullopt;
  }
  const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  const int handle = ::open(path.c_str(), flags);
  if (handle < 0) {
    lastError_ = DosErrorFromErrno(errno);
    return std::nullopt;
  }
  open_.push_back(handle);
  return handle;
}

std::int64_t DosFiles::Size(Handle handle) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return 0;
  return info.st_size;
}

std::size_t DosFiles::Read(Handle handle, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(handle, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t DosFiles::ReadAt(Handle handle, std::int64_t offset,
                             std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(handle, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::optional<DosFiles::Handle> DosFiles::Create(std::string_view name) {
  const std::string path = Resolve(name);
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0) {
    lastError_ = DosErrorFromErrno(errno);
    return std::nullopt;
  }
  open_.push_back(handle);
  return handle;
}

bool DosFiles::Write(Handle handle, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lastError_ = kDiskWriteError;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool DosFiles::Close(Handle handle) {
  const auto it = std::find(open_.begin(), open_.end(), handle);
  if (it == open_.end()) {
    lastError_ = kDosInvalidHandle;
    return false;
  }
  open_.erase(it);
  if (::close(handle) != 0) {
    lastError_ = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool DosFiles::Rename(std::string_view from, std::string_view to) {
  const std::string source = Resolve(from);
  const std::string target = Resolve(to);
  if (std::rename(source.c_str(), target.c_str()) != 0) {
    lastError_ = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool DosFiles::Remove(std::string_view name) {
  const std::string path = Resolve(name);
  if (::unlink(path.c_str()) != 0) {
    lastError_ = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

std::optional<std::uint32_t> DosFiles::PackedStamp(std::string_view name) {
  const std::string path = Resolve(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  std::tm local{};
  const std::time_t seconds = info.st_mtime;
  if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return PackDosStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

std::vector<std::string> DosFiles::Search(std::string_view pattern) {
  std::string directory;
  std::string_view leafPattern = pattern;
  if (const std::size_t slash = pattern.find_last_of('/'); slash != std::string_view::npos) {
    directory = std::string(pattern.substr(0, slash + 1));
    leafPattern = pattern.substr(slash + 1);
  }
  std::vector<std::string> names;
  const std::string path = directory.empty() ? (base_.empty() ? "." : base_) : Join(directory);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !MatchesDosPattern(leafPattern, name)) continue;
    struct stat info {};
    const std::string full = path + "/" + std::string(name);
    if (::stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), ComesBeforeByName);
  return names;
}

bool DosFiles::IsDirectory(std::string_view name) const {
  return PathIsDirectory(Resolve(name));
}

bool DosFiles::IsRegularFile(std::string_view name, bool executable) {
  const std::string path = Resolve(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return !executable || ::access(path.c_str(), X_OK) == 0;
}

}  // namespace tessary::platform
