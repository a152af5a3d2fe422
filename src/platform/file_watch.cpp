#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

namespace tessary::platform {

namespace {

// What ends a change to the name, and what only says a write is going on.
constexpr std::uint32_t kChangeEnded =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;
constexpr std::uint32_t kWriting = IN_MODIFY;
// The directory itself went (removed, moved, unmounted): so did the file in it.
constexpr std::uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// A chain of links longer than this is a loop, as the kernel counts.
constexpr int kMostLinks = 40;

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// The target of a symbolic link at `path`, relative targets taken from its
// directory; empty when `path` is no link.
std::string LinkTarget(const std::string& path, const std::string& directory) {
  std::array<char, 4096> target{};
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
  if (length <= 0) return {};
  std::string resolved(target.data(), static_cast<std::size_t>(length));
  if (resolved.front() != '/') resolved = directory + "/" + resolved;
  return resolved;
}

}  // namespace

FileWatch::~FileWatch() {
  Release();
}

std::int64_t FileWatch::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void FileWatch::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  names_.clear();
}

bool FileWatch::Watch(const std::string& path) {
  Release();
  error_.clear();
  path_ = path;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  if (!AddWatches(path)) {
    Release();
    return false;
  }
  return true;
}

bool FileWatch::AddWatches(const std::string& path) {
  std::string hop = path;
  for (int links = 0; links <= kMostLinks && !hop.empty(); ++links) {
    auto [directory, name] = SplitPath(hop);
    const int wd =
        ::inotify_add_watch(fd_, directory.c_str(),
                            kChangeEnded | kWriting | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (wd < 0) {
      // A link that leads nowhere yet is followed as far as it goes; a watch the
      // kernel has no room for is a refusal.
      if (links > 0 && (errno == ENOENT || errno == EACCES || errno == ENOTDIR)) return true;
      error_ = std::strerror(errno);
      return false;
    }
    bool known = false;
    for (const auto& [knownWd, knownName] : names_)
      known = known || (knownWd == wd && knownName == name);
    if (!known) names_.emplace_back(wd, name);
    hop = LinkTarget(hop, directory);
  }
  return true;
}

void FileWatch::ReadEvents(std::int64_t nowMs) {
  if (fd_ < 0) return;
  alignas(inotify_event) std::array<char, 8192> buffer{};
  for (;;) {
    const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
    if (length <= 0) return;  // EAGAIN: all read
    for (ssize_t at = 0; at < length;) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        // Events were lost: one of them may have been the file's.
        settle_.Note(nowMs);
        continue;
      }
      bool ours = false;
      for (const auto& [wd, watched] : names_) {
        if (wd != event.wd) continue;
        // The name comes padded with NUL bytes to its length.
        ours = ours ||
               (event.len == 0 ? (event.mask & kDirectoryGone) != 0
                               : std::string_view(name, ::strnlen(name, event.len)) == watched);
      }
      if (!ours) continue;
      if ((event.mask & (kChangeEnded | kDirectoryGone)) != 0) {
        settle_.Note(nowMs);
      } else if ((event.mask & kWriting) != 0) {
        settle_.Postpone(nowMs);
      }
    }
  }
}

bool FileWatch::TakeSettled(std::int64_t nowMs) {
  if (!settle_.Take(nowMs)) return false;
  // A link may lead elsewhere now; the watches already there stay.
  if (fd_ >= 0) AddWatches(path_);
  return true;
}

}  // namespace tessary::platform
