#include "platform/file_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

namespace tessary::platform {

namespace {

// As the kernel's own limit for one path: a longer chain is a loop.
constexpr int kMostLinks = 40;

bool TrustedOwner(uid_t owner) {
  return owner == 0 || owner == ::geteuid();
}

bool WritableByGroupOrOthers(mode_t mode) {
  return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

Distrust JudgeDirectory(const struct stat& info) {
  if (!TrustedOwner(info.st_uid)) return Distrust::DirectoryOwnedByOther;
  if (WritableByGroupOrOthers(info.st_mode) && (info.st_mode & S_ISVTX) == 0) {
    return Distrust::DirectoryWritable;
  }
  return Distrust::None;
}

Distrust JudgeFile(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return Distrust::NotRegular;
  if (!TrustedOwner(info.st_uid)) return Distrust::OwnedByOther;
  if (WritableByGroupOrOthers(info.st_mode)) return Distrust::WritableByOthers;
  return Distrust::None;
}

// Adds the components of a path, in order, before those still to walk.
void PushComponents(std::string_view path, std::deque<std::string>& pending) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

std::string ParentOf(const std::string& directory) {
  const std::size_t slash = directory.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : directory.substr(0, slash);
}

std::string Joined(const std::string& directory, const std::string& name) {
  std::string joined = directory;
  if (joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
}

}  // namespace

Distrust JudgeRunnable(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Distrust::Missing;
  std::deque<std::string> pending;
  // The directory reached so far: absolute, without links.
  std::string directory = "/";
  PushComponents(path, pending);
  if (path.front() != '/') {
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return Distrust::Missing;
    PushComponents(here, pending);  // before the path's own
  }

  struct stat info {};
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      directory = ParentOf(directory);
      continue;
    }
    // A directory counts where a name is looked up in it: whoever may write it
    // decides what the name is. (Its ".." is no name anybody can change.)
    if (::lstat(directory.c_str(), &info) != 0) return Distrust::Missing;
    if (const Distrust verdict = JudgeDirectory(info); verdict != Distrust::None) return verdict;
    const std::string entry = Joined(directory, part);
    if (::lstat(entry.c_str(), &info) != 0) return Distrust::Missing;
    if (S_ISLNK(info.st_mode)) {
      // Whoever owns a link decides where it leads: it is judged like a file, and
      // what it names is walked in its place.
      if (!TrustedOwner(info.st_uid)) return Distrust::LinkOwnedByOther;
      if (++links > kMostLinks) return Distrust::TooManyLinks;
      std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
      const ssize_t length = ::readlink(entry.c_str(), target.data(), target.size());
      if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return Distrust::Missing;  // changed while it was read
      }
      target.resize(static_cast<std::size_t>(length));
      if (target.front() == '/') directory.erase(1);  // back to the root
      PushComponents(target, pending);
      continue;
    }
    if (pending.empty()) return JudgeFile(info);
    if (!S_ISDIR(info.st_mode)) return Distrust::Missing;
    directory = entry;
  }
  return Distrust::NotRegular;  // the path names a directory
}

std::string_view DescribeDistrust(Distrust distrust) {
  switch (distrust) {
    case Distrust::None:
      return {};
    case Distrust::Missing:
      return "no such file";
    case Distrust::NotRegular:
      return "not a regular file";
    case Distrust::OwnedByOther:
      return "owned by another user";
    case Distrust::WritableByOthers:
      return "writable by others";
    case Distrust::LinkOwnedByOther:
      return "a symbolic link owned by another user";
    case Distrust::DirectoryOwnedByOther:
      return "in a directory owned by another user";
    case Distrust::DirectoryWritable:
      return "in a directory others can write to";
    case Distrust::TooManyLinks:
      return "too many symbolic links";
  }
  return {};
}

}  // namespace tessary::platform
