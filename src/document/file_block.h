#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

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
  // Makes the block `bytes` long, keeping its first `kept` bytes (at most the
  // smaller size), for content whose length shows only as it is read. A mapped
  // block is remapped, which moves no bytes; one from the heap is copied. False
  // when memory is exhausted: the block is then as it was.
  bool Resize(std::size_t bytes, std::size_t kept);
  void Release();
  std::uint8_t* Data() const { return data_; }
  // Exchanges the blocks of two holders; no byte moves.
  void Swap(FileBlock& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(mapped_, other.mapped_);
  }

 private:
  // What Allocate maps for `bytes`; 0 for a block from the heap.
  static std::size_t MappedLength(std::size_t bytes);

  std::uint8_t* data_ = nullptr;
  std::size_t mapped_ = 0;  // bytes mapped, 0 for a block from the heap
};

}  // namespace tessary::document
