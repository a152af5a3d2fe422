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

  // For content that grows at its end while it is read (a pipe): reserves address
  // space for `bytes` without taking memory for it, so that the block never moves
  // and what points into it stays valid. A block held before is released first.
  // False when the address space cannot be had.
  bool Reserve(std::size_t bytes);
  // Makes the first `bytes` of a reserved block writable (at most its reserved
  // size); memory is taken only as those bytes are written. False when the system
  // cannot commit that much: the block is then as it was.
  bool Commit(std::size_t bytes);
  // The bytes of a reserved block that may be written.
  std::size_t Committed() const { return committed_; }

 private:
  // What Allocate maps for `bytes`; 0 for a block from the heap.
  static std::size_t MappedLength(std::size_t bytes);

  std::uint8_t* data_ = nullptr;
  std::size_t mapped_ = 0;     // bytes mapped, 0 for a block from the heap
  std::size_t committed_ = 0;  // of a reserved block: the writable bytes at its start
};

}  // namespace tessary::document
