/*
 * Offers file operations with DOS-style error codes, patterns and time stamps on top of POSIX
 * calls. Names are joined to a base directory, and Resolve then falls back to an entry that
 * differs only in letter case. Handles are the system's descriptors, held in open_ until Close or
 * the destructor closes them. A new file can be written under a random name, or under none until
 * NameUnnamed links it, and then renamed into place; while it has its temporary name it stands in
 * the cleanup table, from which Rename and Remove take it.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <random>

#include "platform/cleanup_paths.h"
#include "text/ascii_case.h"

namespace tessary::platform {

namespace {

// The name a file created here is known by to the cleanup at a fatal signal: whole,
// so that it still names the file if the current directory is not the same then.
std::string CleanupName(const std::string& path) {
  // Registering and clearing both build their name here, because the cleanup table compares whole
  // names byte for byte.
  if (!path.empty() && path.front() == '/') return path;
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

// Alphabetical order ignoring letter case; names equal but for case in the order
// of their bytes, so that the order is total and the same on every run.
bool ComesBeforeByName(std::string_view a, std::string_view b) {
  // Unsigned, so that bytes from 80h up sort after ASCII even where char is signed.
  const auto folded = [](char c) { return static_cast<unsigned char>(text::AsciiLower(c)); };
  const bool before =
      std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                   [&](char x, char y) { return folded(x) < folded(y); });
  // Not before means either after or equal but for case, and only the second needs the bytes
  // compared: "README" then comes before "readme".
  if (before || !text::EqualIgnoringAsciiCase(a, b)) return before;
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
    // Whatever has no code of its own above, such as EEXIST or ENOSPC, is reported as access
    // denied.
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
  // stat follows links, so a link to a directory counts as one.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Eight letters and digits from the system's random source: a name that nobody
// can plant in advance.
std::string RandomSuffix() {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 8> random{};
  // A short count is treated like a failure, and all eight bytes are then drawn again from the
  // other source.
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    std::random_device device;
    for (std::uint8_t& byte : random) byte = static_cast<std::uint8_t>(device());
  }
  std::string suffix = "-";
  // Each byte picks one of 36 characters: 255 % 36 is 3, the letter d. With the dash the suffix is
  // nine characters long.
  for (const std::uint8_t byte : random) suffix += kLetters[byte % kLetters.size()];
  return suffix;
}

// While a file is written: a file-size limit makes the write fail with EFBIG, as a
// full disk does, instead of ending the process.
class IgnoredFileSizeSignal {
 public:
  // A signal's disposition belongs to the whole process, so the previous one is saved here and put
  // back by the destructor.
  IgnoredFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~IgnoredFileSizeSignal() { ::sigaction(SIGXFSZ, &saved_, nullptr); }
  IgnoredFileSizeSignal(const IgnoredFileSizeSignal&) = delete;
  IgnoredFileSizeSignal& operator=(const IgnoredFileSizeSignal&) = delete;

 private:
  struct sigaction saved_ {};
};

}  // namespace

// The whole name has to match, ignoring ASCII case. The dot is an ordinary character here, so
// "*.*" does not find a name without one.
bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with one backtrack point for the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || text::AsciiLower(pattern[p]) == text::AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the pattern starts again behind
      // it. With "*.txt" and "a.b.txt" the star first holds "a", fails at the b, and ends up
      // holding "a.b".
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so anything left of the pattern but stars, which may stand for nothing,
  // is a mismatch.
  return p == pattern.size();
}

// The date fills the high half and the time the low half, so later stamps are greater numbers. The
// clamp keeps the year within its seven bits; 2000 is stored as 20. Seconds are halved to fit five
// bits: 12:30:10 packs to 0x63C5, and 12:30:11 gives the same.
std::uint32_t PackDosStamp(int year, int month, int day, int hour, int minute, int second) {
  year = std::clamp(year, 1980, 2107);
  const std::uint32_t date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const std::uint32_t time =
      static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

DosFiles::DosFiles(std::string baseDirectory) : base_(std::move(baseDirectory)) {}

DosFiles::~DosFiles() {
  // Closes the descriptors directly, because Close erases from the list this loop is walking.
  for (Handle handle : open_) ::close(handle);
}

// Joins without looking at the disk. With the base "/docs", "a.txt " becomes "/docs/a.txt", while
// a name that begins with a slash ignores the base.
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
  // lstat rather than stat, so that a link whose target is gone still counts as the exact name and
  // no other entry takes its place.
  if (path.empty() || ::lstat(path.c_str(), &info) == 0) return path;
  const std::size_t slash = path.find_last_of('/');
  // Only the last part is matched ignoring case; the directories before it must be spelt as they
  // are on disk. The slash stays with the directory, so the root works and the result needs none
  // added.
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  // Of several names that differ only in case, the first in name order.
  const std::string best =
      listings_ ? listings_->EntryLike(directory, leaf) : FindEntryIgnoringCase(directory, leaf);
  // Without a match the name goes back as given: an open then reports it missing, and Create makes
  // the file under it.
  if (best.empty()) return path;
  return slash == std::string::npos ? best : directory + best;
}

std::optional<DosFiles::Handle> DosFiles::Open(std::string_view name, Access access, Match match) {
  const std::string path = match == Match::Exact ? Join(name) : Resolve(name);
  lastFault_ = Fault::None;
  if (path.empty()) {
    lastError_ = kDosFileNotFound;
    lastFault_ = Fault::Missing;
    return std::nullopt;
  }
  // Without O_NONBLOCK the open of a FIFO waits for a writer, for good.
  const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
  const int handle = ::open(path.c_str(), flags);
  if (handle < 0) {
    const int error = errno;
    lastError_ = DosErrorFromErrno(error);
    // EISDIR comes from opening a directory for writing and ENXIO from a socket. A directory
    // opened for reading gets past the open and is turned away by the check below.
    lastFault_ = error == ENOENT || error == ENOTDIR ? Fault::Missing
                 : error == EISDIR || error == ENXIO ? Fault::NotRegular
                                                     : Fault::Denied;
    return std::nullopt;
  }
  struct stat info {};
  // The descriptor is examined, not the name, so the file judged is the file opened. O_NONBLOCK
  // was needed for the open alone and is taken off again.
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(handle);
    lastError_ = kDosAccessDenied;
    lastFault_ = Fault::NotRegular;
    return std::nullopt;
  }
  open_.push_back(handle);
  return handle;
}

std::optional<DosFiles::Times> DosFiles::TimesOf(Handle handle) const {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return std::nullopt;
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return Times{
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanoseconds + info.st_mtim.tv_nsec,
      static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNanoseconds + info.st_ctim.tv_nsec};
}

// Touches the file until its modification time is later than both times in `after`. File times
// advance in clock ticks, so a fresh stamp can still equal the old one. The first round touches
// without waiting and the later ones pause first, which gives up after 99 pauses, about a tenth of
// a second at the least.
bool DosFiles::StampAfter(Handle handle, const Times& after) {
  const std::int64_t latest = std::max(after.modified, after.changed);
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::optional<Times> now = TimesOf(handle);
    if (!now) return false;
    if (now->modified > latest) return true;
    if (attempt > 0) {
      const timespec pause{0, 1'000'000};  // a millisecond: less than a clock tick
      ::nanosleep(&pause, nullptr);
    }
    if (::futimens(handle, nullptr) != 0) return false;  // both times set to now
  }
  return false;
}

std::optional<std::uint32_t> DosFiles::OwnerOf(Handle handle) const {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(info.st_uid);
}

// The effective user, in the same form as OwnerOf gives, so that the two can be compared.
std::uint32_t DosFiles::User() {
  return static_cast<std::uint32_t>(::geteuid());
}

// Wall-clock time in nanoseconds, the unit of Times. It can jump when the system's clock is set.
std::int64_t DosFiles::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The latest change time among the symbolic links met on the way to the file, the last part
// included; 0 when there are none, and nothing when the path cannot be followed. For "a/link/b"
// with link pointing to "../c", the parts left after the link are "..", "c" and "b", walked on
// from "./a".
std::optional<std::int64_t> DosFiles::LinksChangedOnTheWay(std::string_view name) const {
  // The parts still to walk, and the path walked so far, which holds no link: each
  // link met is replaced by its target's parts, so ".." after it is the kernel's.
  std::deque<std::string> parts;
  const auto pushFront = [&parts](std::string_view path) {
    std::deque<std::string> split;
    // Empty pieces are dropped, so "//a/" gives only "a".
    for (std::size_t at = 0; at <= path.size();) {
      const std::size_t slash = std::min(path.find('/', at), path.size());
      if (slash > at) split.emplace_back(path.substr(at, slash - at));
      at = slash + 1;
    }
    parts.insert(parts.begin(), split.begin(), split.end());
  };
  const std::string path = Resolve(name);
  // An absolute path starts from the empty string, because each step puts a slash before its part.
  std::string walked = !path.empty() && path.front() == '/' ? "" : ".";
  pushFront(path);
  constexpr int kMostLinks = 40;  // as the kernel follows
  int links = 0;
  std::int64_t latest = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == ".") continue;
    std::string next = walked;
    (next += '/') += part;
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISLNK(info.st_mode)) {
      walked = next;
      continue;
    }
    // The limit also ends a walk through links that point at each other.
    if (++links > kMostLinks) return std::nullopt;
    latest = std::max(latest, static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 +
                                  info.st_ctim.tv_nsec);
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
    // readlink cuts a long target without saying so, so a full buffer counts as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    const std::string_view to(target.data(), static_cast<std::size_t>(length));
    // An absolute target starts again at the root. A relative one continues from the directory
    // that holds the link, since walked never took in the link's own name.
    if (to.front() == '/') walked.clear();
    pushFront(to);
  }
  return latest;
}

std::int64_t DosFiles::Size(Handle handle) {
  struct stat info {};
  // A failure gives 0, the same answer as for an empty file.
  if (::fstat(handle, &info) != 0) return 0;
  return info.st_size;
}

// read may return less than asked, so it is repeated until the span is full. A smaller result
// means the end of the file or an error, which the count does not tell apart.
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

// Like Read, but pread leaves the handle's file position alone, so it does not disturb a sequence
// of Read calls.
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

// Resolve makes this overwrite an existing file whose name differs only in case instead of adding
// a second one. The old contents are gone as soon as the open succeeds, and the file is not
// entered in the cleanup table.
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

std::optional<DosFiles::Handle> DosFiles::CreateNew(std::string_view prefix, std::string& created) {
  constexpr int kTries = 16;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // The name goes back to the caller without the base directory, the form that Rename and Remove
    // expect.
    created = std::string(prefix) + (suffixes_ ? suffixes_() : RandomSuffix());
    const int handle =
        ::open(Join(created).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle >= 0) {
      open_.push_back(handle);
      // Until it is renamed into place or removed, a fatal signal removes it too.
      RegisterCleanupPath(CleanupName(Join(created)).c_str());
      return handle;
    }
    // A name already taken gets a fresh suffix, up to 16 tries in all.
    if (errno == EINTR || errno == EEXIST) continue;
    lastError_ = DosErrorFromErrno(errno);
    return std::nullopt;
  }
  lastError_ = kDosAccessDenied;
  return std::nullopt;
}

// A file without a directory entry disappears with its last descriptor, however the process ends,
// until NameUnnamed links it. Nothing comes back where the system or the file system cannot do
// this, and the caller then needs a named file.
std::optional<DosFiles::Handle> DosFiles::CreateUnnamed(std::string_view besideName) {
#ifdef O_TMPFILE
  // Its name comes later through /proc/self/fd: without that it could never have one.
  if (::access("/proc/self/fd", X_OK) != 0) return std::nullopt;
  const std::string path = Join(besideName);
  const std::size_t slash = path.find_last_of('/');
  // The file is made in the directory of the name it stands beside, because a hard link cannot
  // cross file systems.
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  const int handle = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (handle < 0) {
    lastError_ = DosErrorFromErrno(errno);
    return std::nullopt;
  }
  open_.push_back(handle);
  return handle;
#else
  (void)besideName;
  return std::nullopt;
#endif
}

bool DosFiles::NameUnnamed(Handle handle, std::string_view prefix, std::string& created) {
  // This entry is itself a symbolic link, so linkat has to follow it to reach the open file.
  const std::string descriptor = "/proc/self/fd/" + std::to_string(handle);
  constexpr int kTries = 16;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    created = std::string(prefix) + (suffixes_ ? suffixes_() : RandomSuffix());
    const std::string path = Join(created);
    // A link is never made through an existing name, a planted link included.
    if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      // Entered only now, since before the link there was no name to remove. The handle stays open
      // either way.
      RegisterCleanupPath(CleanupName(path).c_str());
      return true;
    }
    if (errno == EINTR || errno == EEXIST) continue;
    lastError_ = DosErrorFromErrno(errno);
    return false;
  }
  lastError_ = kDosAccessDenied;
  return false;
}

bool DosFiles::Write(Handle handle, std::span<const std::uint8_t> bytes) {
  const IgnoredFileSizeSignal ignored;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop might never end. Part of the bytes may already be
    // in the file by then.
    if (n <= 0) {
      lastError_ = kDiskWriteError;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool DosFiles::Close(Handle handle) {
  // A number that was not opened here, or was closed already, is refused before it reaches the
  // system.
  const auto it = std::find(open_.begin(), open_.end(), handle);
  if (it == open_.end()) {
    lastError_ = kDosInvalidHandle;
    return false;
  }
  // Taken off the list before the close and not put back if that fails: Linux frees the descriptor
  // even then, and a second close could hit another file that got the same number.
  open_.erase(it);
  if (::close(handle) != 0) {
    lastError_ = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool DosFiles::Rename(std::string_view from, std::string_view to) {
  const std::string source = Join(from);
  const std::string target = Join(to);
  // Cleared whether or not the rename succeeds, so after a failure the caller has to remove the
  // source itself.
  ClearCleanupPath(CleanupName(source).c_str());
  if (std::rename(source.c_str(), target.c_str()) != 0) {
    lastError_ = DosErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool DosFiles::RenameOverFile(std::string_view from, std::string_view to) {
  struct stat info {};
  // rename would quietly replace a device or a FIFO, so these are refused. A link is allowed
  // because rename replaces the link and leaves its target alone; a missing target is fine as
  // well.
  if (::lstat(Join(to).c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    lastError_ = kDosAccessDenied;
    return false;
  }
  return Rename(from, to);
}

bool DosFiles::Remove(std::string_view name) {
  const std::string path = Join(name);
  ClearCleanupPath(CleanupName(path).c_str());
  // unlink on a link removes the link, not the file it points to.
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
  // DOS stamps hold local time. tm counts years from 1900 and months from 0, hence the additions.
  return PackDosStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

// Finds regular files only, and returns their names without the directory part of the pattern. A
// directory that cannot be opened gives an empty list, just as one without matches does.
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
    // stat follows links, so a link to a regular file is listed and a broken one is not.
    if (::stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order, so sorting makes the list the same on each run.
  std::sort(names.begin(), names.end(), ComesBeforeByName);
  return names;
}

bool DosFiles::IsDirectory(std::string_view name) const {
  return PathIsDirectory(Resolve(name));
}

bool DosFiles::IsRegularFile(std::string_view name, bool executable) {
  // The system would read the name only up to the NUL: another file.
  if (name.find('\0') != std::string_view::npos) return false;
  const std::string path = Resolve(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // access judges by the real user and group, not the effective ones.
  return !executable || ::access(path.c_str(), X_OK) == 0;
}

}  // namespace tessary::platform
