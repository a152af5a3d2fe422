#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/directory_listings.h"
#include "platform/file_mapping.h"

namespace tessary::platform {

// DOS error codes that reach the run-time error report.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDiskWriteError = 101;  // the run time's code for a failed write

// The DOS file services over a real directory tree. Relative names are taken from
// a base directory: the process's current directory on the terminal machine, a
// temporary directory on the emulated one.
//
// Names behave as on a file system that ignores letter case: when a name does not
// exist as written, an entry of its directory that differs only in case is used.
// Trailing blanks of a name's last component are not part of it.
class DosFiles {
 public:
  using Handle = int;
  enum class Access { Read, ReadWrite };
  // Whether a name may match an entry that differs from it in letter case.
  enum class Match { AnyCase, Exact };
  // Why the last Open failed.
  enum class Fault { None, Missing, Denied, NotRegular };
  // A file's times in nanoseconds since the epoch, at the file system's precision.
  struct Times {
    std::int64_t modified = 0;
    std::int64_t changed = 0;  // status change: no copy tool can set it back
    friend bool operator==(const Times&, const Times&) = default;
  };

  // An empty base means the current directory of the process.
  explicit DosFiles(std::string baseDirectory = {});
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Open an existing regular file (or a link to one); nullopt on failure, with the
  // DOS error in lastError and the reason in LastFault. The open never blocks (a
  // FIFO or a device is refused before anything is read from it).
  std::optional<Handle> Open(std::string_view name, Access access, Match match = Match::AnyCase);
  // The times of an open file.
  std::optional<Times> TimesOf(Handle handle) const;
  // Stamps an open file's modification time with the file system's clock once that
  // clock is past `after` (both its times), so that the file counts as written after
  // it. File systems stamp from a coarse clock (a few milliseconds), so a file written
  // in the same tick as `after` would otherwise carry the same time. False when the
  // clock did not pass within a short while (about 100 ms) or the file cannot be
  // stamped.
  bool StampAfter(Handle handle, const Times& after);
  // The user that owns an open file.
  std::optional<std::uint32_t> OwnerOf(Handle handle) const;
  // The user this process acts as, for files it may trust as its own.
  static std::uint32_t User();
  // The clock that files are stamped from, in nanoseconds since the epoch.
  static std::int64_t Now();
  // The latest status change of the symbolic links that resolving `name` goes
  // through (each link's own time, as lstat gives it), 0 when it meets none: a
  // link switched to another file changes only its own time. nullopt when the name
  // cannot be resolved (a missing part, a loop).
  std::optional<std::int64_t> LinksChangedOnTheWay(std::string_view name) const;
  // Size in bytes of an open file.
  std::int64_t Size(Handle handle);
  // Reads up to out.size() bytes at the file position; returns the count read.
  std::size_t Read(Handle handle, std::span<std::uint8_t> out);
  // The same at a byte offset, leaving the file position alone; several threads
  // may read one file at once.
  std::size_t ReadAt(Handle handle, std::int64_t offset, std::span<std::uint8_t> out) const;
  // Maps the first `bytes` of an open file (see FileMapping); false when it cannot.
  bool Map(Handle handle, std::size_t bytes, FileMapping& mapping) const {
    return mapping.Map(handle, bytes);
  }
  // Create a file, or empty an existing one, for writing.
  std::optional<Handle> Create(std::string_view name);
  // Creates a new file named `prefix` and a suffix, never one that exists and never
  // through a link: the name is tried exactly, with O_CREAT | O_EXCL | O_NOFOLLOW.
  // Each try takes a new suffix (eight random letters and digits after "-"); after
  // a few names that exist it gives up. `created` receives the name made.
  std::optional<Handle> CreateNew(std::string_view prefix, std::string& created);
  // A new file without a name in the directory of `besideName`, where the file
  // system makes them (O_TMPFILE): if the process is killed before NameUnnamed,
  // nothing is left behind. nullopt where that cannot be had; CreateNew then.
  std::optional<Handle> CreateUnnamed(std::string_view besideName);
  // Gives a file made by CreateUnnamed a name, `prefix` and a suffix as CreateNew
  // takes them, never one that exists; `created` receives it. False when it could
  // not be linked.
  bool NameUnnamed(Handle handle, std::string_view prefix, std::string& created);
  // Where CreateNew takes its suffixes from (tests plant names); nullptr: random.
  using SuffixSource = std::function<std::string()>;
  void SetSuffixSource(SuffixSource source) { suffixes_ = std::move(source); }
  // Writes all of the bytes or fails. A file-size limit fails the write (EFBIG)
  // rather than ending the process with SIGXFSZ.
  bool Write(Handle handle, std::span<const std::uint8_t> bytes);
  bool Close(Handle handle);
  // Replaces `to` by `from` in one step. Both names are taken exactly as written:
  // an entry that differs in letter case belongs to someone else.
  bool Rename(std::string_view from, std::string_view to);
  // The same, but only over a regular file (or a link), or where nothing is: a
  // directory, FIFO, device or socket at `to` is someone else's and stays.
  bool RenameOverFile(std::string_view from, std::string_view to);
  bool Remove(std::string_view name);

  // The MS-DOS packed date and time of the file's last change (local time), or
  // nullopt when the file is not found.
  std::optional<std::uint32_t> PackedStamp(std::string_view name);

  // The regular files (and links to them) of a directory whose names match a DOS
  // pattern with "*" and "?", ignoring letter case, in alphabetical order ignoring
  // letter case (names equal but for case by byte value). Hidden names
  // (beginning with ".") are included; directories never are.
  std::vector<std::string> Search(std::string_view pattern);

  // True when the name is a regular file (or a link to one); `executable` also
  // asks for execute permission. A name that holds a NUL byte names nothing.
  bool IsRegularFile(std::string_view name, bool executable = false);

  // True when the name is a directory (or a link to one).
  bool IsDirectory(std::string_view name) const;

  // The path a name refers to, joined to the base and with the case-insensitive
  // fallback applied (unchanged when nothing matches).
  std::string Resolve(std::string_view name) const;

  // Listings kept for a run, shared with other DosFiles of it: the letter-case
  // fallback then reads each directory once (see DirectoryListings). Without them
  // (nullptr, the default) every fallback reads its directory again.
  void RememberListings(std::shared_ptr<DirectoryListings> listings) {
    listings_ = std::move(listings);
  }

  const std::string& BaseDirectory() const { return base_; }
  int LastError() const { return lastError_; }
  Fault LastFault() const { return lastFault_; }

 private:
  std::string Join(std::string_view name) const;
  std::vector<Handle> open_;
  std::string base_;
  int lastError_ = 0;
  Fault lastFault_ = Fault::None;
  SuffixSource suffixes_;
  std::shared_ptr<DirectoryListings> listings_;
};

// Packs a broken-down local time as DOS does: date in the high word
// (year-1980, month, day), time in the low word (hour, minute, second/2).
std::uint32_t PackDosStamp(int year, int month, int day, int hour, int minute, int second);

// DOS pattern matching with "*" and "?", ignoring ASCII letter case.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace tessary::platform
