#pragma once

#include <cstddef>
#include <cstdint>

namespace tessary::platform {

// The first bytes of an open regular file mapped into memory. Holding a file this
// way costs neither the copy from the system's file cache nor the zeroing and page
// faults of fresh memory that reading it into memory would, and nothing of it is
// read before it is used: a viewer showing one page of a large document starts as
// soon as with a small one.
//
// The mapping is private and writable, so that writing to it changes only our
// copy. A file that another program shortens meanwhile would make reading its lost
// pages end the process (SIGBUS); those pages read as zero bytes instead.
class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { Release(); }
  FileMapping(FileMapping&& other) noexcept;
  FileMapping& operator=(FileMapping&& other) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps bytes [0, bytes) of the file open as `fd`; false (nothing mapped) when the
  // system cannot, as for a pipe, or when too many mappings are held already.
  bool Map(int fd, std::size_t bytes);
  void Release();
  // Lets the system take back the pages wholly inside bytes [from, to): they are
  // read from the file again when next touched, so a scan of the whole file holds
  // no more of it than it looks at. Pages written to would lose what was written;
  // nothing writes to a document's mapping.
  void ForgetPages(std::size_t from, std::size_t to) const;

  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int slot_ = -1;  // the entry of the mappings a lost page is looked up in
};

}  // namespace tessary::platform
