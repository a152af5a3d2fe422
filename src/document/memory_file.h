#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "document/file_block.h"
#include "document/line_end.h"
#include "screen/text_console.h"
#include "shared/short_string.h"

namespace tessary::document {

// Releases a chunk's data block: a block of its own with delete[]; a block that is
// a stretch of the file's one FileBlock is released with that.
struct ChunkBlockRelease {
  bool owned = true;
  void operator()(std::uint8_t* block) const {
    if (owned) delete[] block;
  }
};

// One block of a file held in memory: at most 60000 bytes, never a split record.
struct MemoryChunk {
  std::unique_ptr<std::uint8_t[], ChunkBlockRelease> data;
  std::uint16_t size = 0;
  std::unique_ptr<MemoryChunk> next;
};

inline constexpr std::uint16_t kChunkLimit = 60000;

// The bytes of every chunk but the last: 60000 rounded down to whole records.
constexpr std::uint16_t ChunkCapacity(std::uint16_t recordSize) {
  return static_cast<std::uint16_t>(kChunkLimit / recordSize * recordSize);
}

// A whole file held in memory as a chain of chunks, read by record number or by
// text line without touching the disk again. Positions are 32-bit signed, so a
// file of 2 GiB or more is refused.
class MemoryFile {
 public:
  // Fills `bytes` with the content from byte `offset` on; false on a short read.
  // Calls for different offsets may run at the same time on different threads.
  using ContentReader = std::function<bool(std::size_t offset, std::span<std::uint8_t> bytes)>;
  // Gets a data block of that many bytes, or nullptr when memory is exhausted. The
  // block is released with delete[].
  using BlockAllocator = std::function<std::uint8_t*(std::size_t bytes)>;

  MemoryFile() = default;
  virtual ~MemoryFile() { Close(); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Loads the whole file, which is opened for reading only; false when it cannot be
  // opened, is 2 GiB or larger, does not fit in the largest free memory block, or
  // delivers fewer bytes than its size (nothing is kept then). A record size of 0
  // or above 60000 fails too. A file still held is released first. An allocation
  // that fails after the memory test ends the program with run-time error 203.
  bool Open(screen::TextConsole& console, std::string_view fileName, std::uint16_t recordSize);
  // The same from bytes already in memory (an index that could not be saved).
  bool Load(screen::TextConsole& console, std::span<const std::uint8_t> bytes,
            std::uint16_t recordSize);
  // Releases every chunk; the object then holds no file.
  void Close();

  // Copies record n into destination (recordSize bytes, fewer when the destination
  // is smaller). A record at or beyond recordCount leaves the destination as it was.
  void ReadRecord(std::uint32_t n, std::span<std::uint8_t> destination) const;
  void Seek(std::int32_t position) { position_ = position; }

  // Delivers the line that begins at the position and moves past it, by the rule of
  // line_end.h: the line ends at the first line feed or end-of-file mark, its text
  // is the bytes before that less a final CR, and the position moves just past the
  // terminator (by 2 for an end-of-file mark at the position itself).
  //
  // Returns that move, which is what a caller adds up to count bytes: it stays
  // exact when the text was longer than the destination and was cut to it.
  // A last line without terminator is the rest of the data less a final CR; the
  // position then moves to the end of the data. At or beyond the end the text is
  // empty and the position stays (0 is returned); a negative position is taken to
  // the end. The scan never leaves the data and never loops.
  std::int32_t ReadLine(TextLine& destination);
  // Signed comparison, so a position past the end (after the empty line of a final
  // end-of-file mark) is at the end too.
  bool AtEnd() const { return position_ >= recordCount_; }

  const MemoryChunk* FirstChunk() const { return firstChunk_.get(); }
  std::uint16_t RecordSize() const { return recordSize_; }
  std::int32_t RecordCount() const { return recordCount_; }
  std::int32_t Position() const { return position_; }
  // Bytes held: recordCount whole records.
  std::int32_t Size() const { return size_; }
  std::size_t ChunkCount() const { return chunks_.size(); }
  // Chunk number `index` (below ChunkCount), for readers that scan the bytes.
  const MemoryChunk& Chunk(std::size_t index) const { return *chunks_[index]; }

  // Replaces the allocator of data blocks (tests make it fail): each chunk then gets
  // a block of its own and is read by itself. nullptr restores the default: one
  // FileBlock for all chunks, read with as few reads as the system needs.
  void SetBlockAllocator(BlockAllocator allocator) { allocator_ = std::move(allocator); }

 private:
  enum class FillResult { Done, OutOfMemory, ShortRead };
  // Sets the sizes for `bytes` of content; false when they cannot be held.
  bool Prepare(screen::TextConsole& console, std::int64_t bytes, std::uint16_t recordSize);
  // Builds the chain for the prepared size and fills it by calls of read, each for
  // one or more whole chunks; a large file is read by a few threads at once.
  FillResult Fill(const ContentReader& read);
  // Appends one chunk of n bytes, its data at `block` (of its own when null), and
  // returns its data; nullptr when memory is out.
  std::uint8_t* AppendChunk(std::uint16_t n, std::uint8_t* block);

  FileBlock block_;  // the chunks' data, unless an allocator is set
  std::unique_ptr<MemoryChunk> firstChunk_;
  // The chain again, for direct access to chunk p div C.
  std::vector<MemoryChunk*> chunks_;
  std::uint16_t recordSize_ = 1;
  std::uint16_t capacity_ = kChunkLimit;
  std::int32_t recordCount_ = 0;
  std::int32_t position_ = 0;
  std::int32_t size_ = 0;
  BlockAllocator allocator_;
};

// Opens baseName + extension into file, or writes "Unable to open " with that name
// at column 20, row 7, ends the line and ends the program with exit code 0.
void OpenDocumentOrStop(screen::TextConsole& console, std::string_view baseName, MemoryFile& file,
                        std::string_view extension, std::uint16_t recordSize);

}  // namespace tessary::document
