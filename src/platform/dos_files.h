#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

  // An empty base means the current directory of the process.
  explicit DosFiles(std::string baseDirectory = {});
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Open an existing file; nullopt on failure, with the DOS error in lastError.
  std::optional<Handle> Open(std::string_view name, Access access);
  // Size in bytes of an open file.
  std::int64_t Size(Handle handle);
  // Reads up to out.size() bytes at the file position; returns the count read.
  std::size_t Read(Handle handle, std::span<std::uint8_t> out);
  // The same at a byte offset, leaving the file position alone; several threads
  // may read one file at once.
  std::size_t ReadAt(Handle handle, std::int64_t offset, std::span<std::uint8_t> out) const;
  // Create a file, or empty an existing one, for writing.
  std::optional<Handle> Create(std::string_view name);
  // Writes all of the bytes or fails.
  bool Write(Handle handle, std::span<const std::uint8_t> bytes);
  bool Close(Handle handle);
  // Replaces `to` by `from` in one step.
  bool Rename(std::string_view from, std::string_view to);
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
  // asks for execute permission.
  bool IsRegularFile(std::string_view name, bool executable = false);

  // True when the name is a directory (or a link to one).
  bool IsDirectory(std::string_view name) const;

  // The path a name refers to, joined to the base and with the case-insensitive
  // fallback applied (unchanged when nothing matches).
  std::string Resolve(std::string_view name) const;

  const std::string& BaseDirectory() const { return base_; }
  int LastError() const { return lastError_; }

 private:
  std::string Join(std::string_view name) const;
  std::vector<Handle> open_;
  std::string base_;
  int lastError_ = 0;
};

// Packs a broken-down local time as DOS does: date in the high word
// (year-1980, month, day), time in the low word (hour, minute, second/2).
std::uint32_t PackDosStamp(int year, int month, int day, int hour, int minute, int second);

// DOS pattern matching with "*" and "?", ignoring ASCII letter case.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

}  // namespace tessary::platform
