#pragma once

#include <cstddef>
#include <cstdint>

namespace tessary::document {

// One block of memory that holds the data of all of a file's chunks, back to back.
// A block of 1 MiB or more is mapped on its own and asks for huge pages where the
// system offers them, so that loading a large file costs one page fault for every
// 2 MiB rather than for every 4 KiB (each costs microseconds); a smaller one comes
// from the heap.
class FileBlock {
 public:
  FileBlock() = default;
  ~FileBlock() { Release(); }
  FileBlock(const FileBlock&) = delete;
  FileBlock& operator=(const FileBlock&) = delete;

  // Gets a block of that many bytes (not zero-filled by us: the file is read over
  // it); false when memory is exhausted. A block held before is released first.
  bool Allocate(std::size_t bytes);
  void Release();
  std::uint8_t* Data() const { return data_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t mapped_ = 0;  // bytes mapped, 0 for a block from the heap
};

}  // namespace tessary::document
