#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessary::platform {

// When a change to a file counts: a writer that saves in several steps (a new file
// renamed over the old one, a write followed by a change of its mode) is seen once,
// after kSettleMs without a further event for the name. An event that only says
// the file is being written (a write that has not closed it yet) starts nothing,
// but holds back a change already noted: a save still in progress is not taken for
// the new version.
class ChangeSettle {
 public:
  static constexpr std::int64_t kSettleMs = 50;

  // An event that ends a change (closed after writing, moved there, created,
  // removed, moved away, its mode or owner changed) at `nowMs`.
  void Note(std::int64_t nowMs) { due_ = nowMs + kSettleMs; }
  // An event of a write in progress: a noted change waits again.
  void Postpone(std::int64_t nowMs) {
    if (due_ >= 0) due_ = nowMs + kSettleMs;
  }
  // Milliseconds until the noted change settles (0: it has); -1 when none is noted.
  int MsLeft(std::int64_t nowMs) const {
    if (due_ < 0) return -1;
    return nowMs >= due_ ? 0 : static_cast<int>(due_ - nowMs);
  }
  // True, once, when a noted change has settled.
  bool Take(std::int64_t nowMs) {
    if (MsLeft(nowMs) != 0) return false;
    due_ = -1;
    return true;
  }

 private:
  std::int64_t due_ = -1;
};

// Follows changes to one file with the kernel's notifications (inotify), never by
// looking again and again: the file's directory is watched, so that a new file
// renamed over it is seen as well as a write in place, and for a file reached
// through symbolic links each link's target in its own directory too. The
// descriptor joins the caller's poll; it is readable when events came.
class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Starts following `path` (in place of what was followed before). False when the
  // kernel refuses a watch (too many watches or instances, no such directory):
  // Error then says why.
  bool Watch(const std::string& path);
  // The descriptor to poll for events; -1 when nothing is watched.
  int Descriptor() const { return fd_; }
  // Reads the events that came, noting those for the file at `nowMs`.
  void ReadEvents(std::int64_t nowMs);
  // Milliseconds a poll may sleep before a noted change settles; -1: no limit.
  int MsUntilSettled(std::int64_t nowMs) const { return settle_.MsLeft(nowMs); }
  // True, once, when a noted change has settled. The links on the way to the file
  // are resolved again then, as one may now lead elsewhere.
  bool TakeSettled(std::int64_t nowMs);
  const std::string& Error() const { return error_; }

  // The clock the watch counts in: monotonic milliseconds.
  static std::int64_t NowMs();

 private:
  // Watches the directory of `path` for its last component, and so on along its links.
  bool AddWatches(const std::string& path);
  void Release();

  int fd_ = -1;
  std::string path_;
  // Watch descriptor and the name in its directory that stands for the file.
  std::vector<std::pair<int, std::string>> names_;
  ChangeSettle settle_;
  std::string error_;
};

}  // namespace tessary::platform
