#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/file_block.h"
#include "document/line_end.h"
#include "platform/dos_files.h"
#include "platform/file_mapping.h"
#include "platform/input_stream.h"
#include "platform/machine.h"
#include "text/short_string.h"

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
};

// Why a file could not be loaded. The memory file only says so; the viewer decides
// what the user sees and how the program ends.
enum class LoadError {
  None,
  Missing,       // no such file
  Denied,        // no permission to read it
  NotRegular,    // a directory, FIFO, device or socket
  TooLarge,      // 2 GiB or more, or a record size the chunks cannot hold
  NoRoom,        // larger than the largest free memory block
  OutOfMemory,   // an allocation failed after the memory test passed
  ShortRead,     // fewer bytes arrived than the file's size
  TooManyPages,  // a page index that would be 2 GiB or more
};

// The result of a load: true when the file is held.
struct LoadOutcome {
  LoadError error = LoadError::None;
  explicit operator bool() const { return error == LoadError::None; }
};

// The words for a reason, for the line that names a file that could not be opened.
std::string_view DescribeLoadError(LoadError error);

// A read of a file this large may take a tenth of a second from a cold disk: the
// screen is presented before it ("Reading file"), and the load does more of its
// work while the file is read.
inline constexpr std::int64_t kLongReadBytes = std::int64_t{8} << 20;

inline constexpr std::uint16_t kChunkLimit = 60000;
// Positions are 32-bit signed: the largest file that can be held.
inline constexpr std::int64_t kLargestFileSize = 0x7FFF'FFFF;

// The bytes of every chunk but the last: 60000 rounded down to whole records.
constexpr std::uint16_t ChunkCapacity(std::uint16_t recordSize) {
  return static_cast<std::uint16_t>(kChunkLimit / recordSize * recordSize);
}

// A whole file held in memory as a chain of chunks, read by record number or by
// text line. A file the system can map is held as its mapping (see FileMapping),
// anything else is read into memory. Positions are 32-bit signed, so a file of
// 2 GiB or more is refused.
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

  // Loads the whole file, which is opened for reading only and must be a regular
  // file (or a link to one); nothing is kept when it fails. It fails when the file
  // cannot be opened, is 2 GiB or larger, does not fit in the machine's largest
  // free memory block, or (read, not mapped) delivers fewer bytes than its size.
  // A record size of 0 or above 60000 fails too (TooLarge), and so does a file of
  // more than `mostBytes`, told by its size before anything is read. A file still
  // held is released first.
  LoadOutcome Open(platform::Machine& machine, std::string_view fileName, std::uint16_t recordSize,
                   platform::DosFiles::Match match = platform::DosFiles::Match::AnyCase,
                   std::int64_t mostBytes = kLargestFileSize);
  // The same from bytes already in memory (an index that could not be saved).
  LoadOutcome Load(platform::Machine& machine, std::span<const std::uint8_t> bytes,
                   std::uint16_t recordSize);
  // The same from `bytes` of content delivered by `read`, when `largestFreeBlock`
  // bytes of memory are to be had. Every call of `read` must deliver its bytes
  // whole; one that fails fails the load, whichever part of the file it was for.
  LoadOutcome LoadFrom(std::size_t largestFreeBlock, std::int64_t bytes, const ContentReader& read,
                       std::uint16_t recordSize);
  // The whole of a stream whose size shows only as it is read (a pipe), read in
  // large blocks straight into the memory of the chunks, which grows as the bytes
  // come. It fails as Open does: TooLarge once more than `mostBytes` have come or
  // are said to be coming, NoRoom once more than `largestFreeBlock`, OutOfMemory
  // when the memory cannot grow, ShortRead when reading fails. `onRead`, when
  // given, is told the count of bytes read so far after every read.
  LoadOutcome ReadAll(platform::InputStream& input, std::size_t largestFreeBlock,
                      std::uint16_t recordSize,
                      const std::function<void(std::int64_t)>& onRead = {},
                      std::int64_t mostBytes = kLargestFileSize);
  // Releases every chunk; the object then holds no file.
  void Close();
  // Exchanges what two memory files hold, chunks, times and settings alike: a file
  // loaded beside the one in use takes its place only once it is complete.
  void Swap(MemoryFile& other) noexcept;
  // For a file held as its mapping: lets the system take back the pages of bytes
  // [from, to), read again from the file when next used (FileMapping::ForgetPages).
  // A file read into memory keeps its bytes. Safe while other threads read them.
  void ForgetPages(std::size_t from, std::size_t to) const { mapping_.ForgetPages(from, to); }

  // A file that grows at its end while it is read (a document on a pipe, its index):
  // address space for `mostBytes` is reserved and taken into use as the bytes come,
  // so the memory held grows with them, and every chunk and line read from the file
  // stays where it is as it grows. Holds nothing at first. OutOfMemory when the
  // space cannot be had, TooLarge for a record size the chunks cannot hold or more
  // than 2 GiB. A file still held is released first.
  LoadOutcome BeginGrowing(std::uint16_t recordSize, std::int64_t mostBytes = kLargestFileSize);
  // Room for up to `most` bytes after those held, to read into (then Hold); empty
  // when the reserve is full or no more memory can be committed.
  std::span<std::uint8_t> GrowthRoom(std::size_t most);
  // Takes the first `count` bytes written into GrowthRoom as held.
  void Hold(std::size_t count);
  // Copies bytes in after those held; false when there is no room for them all.
  bool Append(std::span<const std::uint8_t> bytes);
  // Rewrites bytes already held from `offset` on (a record of an index that grows).
  void Overwrite(std::size_t offset, std::span<const std::uint8_t> bytes);
  // Readers see the first `bytes` held, whole records, from now on: the sizes and the
  // chunks grow to them. A smaller count than before changes nothing.
  void Reveal(std::int64_t bytes);
  // The bytes held by a growing file, shown to readers or not (Held() of them);
  // nullptr for any other file.
  const std::uint8_t* HeldBytes() const { return growing_ ? block_.Data() : nullptr; }
  // The bytes held so far, shown to readers or not.
  std::int64_t Held() const { return growing_ ? static_cast<std::int64_t>(held_) : fileSize_; }
  bool Growing() const { return growing_; }

  // Copies record n into destination (recordSize bytes, fewer when the destination
  // is smaller). A record at or beyond recordCount leaves the destination as it was.
  void ReadRecord(std::uint32_t n, std::span<std::uint8_t> destination) const;

  // Delivers the line that begins at `position` and moves the position past it, by the rule of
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
  // Every reader keeps its own position (see LineCursor).
  std::int32_t ReadLine(std::int32_t& position, TextLine& destination) const;

  const MemoryChunk* FirstChunk() const { return chunks_.empty() ? nullptr : &chunks_.front(); }
  std::uint16_t RecordSize() const { return recordSize_; }
  std::int32_t RecordCount() const { return recordCount_; }
  // Bytes held: recordCount whole records.
  std::int32_t Size() const { return size_; }
  // The size of the file as loaded, a trailing partial record included.
  std::int64_t FileSize() const { return fileSize_; }
  // The file's times as it was opened; nullopt for bytes loaded from memory.
  const std::optional<platform::DosFiles::Times>& Times() const { return times_; }
  // The user owning the file as it was opened; nullopt for bytes loaded from memory.
  const std::optional<std::uint32_t>& Owner() const { return owner_; }
  std::size_t ChunkCount() const { return chunks_.size(); }
  // Chunk number `index` (below ChunkCount), for readers that scan the bytes.
  const MemoryChunk& Chunk(std::size_t index) const { return chunks_[index]; }

  // Replaces the allocator of data blocks (tests make it fail): each chunk then gets
  // a block of its own and is read by itself. nullptr restores the default: one
  // FileBlock for all chunks, read with as few reads as the system needs.
  void SetBlockAllocator(BlockAllocator allocator) { allocator_ = std::move(allocator); }
  // Shown every stretch of content as soon as it is read, on the thread that read
  // it (several at once for a large file), so that a scan of the bytes can run
  // while they are still in the cache: the content is then read in stretches of at
  // most 512 KiB. Stretches do not overlap and, when the load succeeds, cover the
  // content. nullptr: none.
  using ReadObserver = std::function<void(std::size_t offset, std::span<const std::uint8_t> bytes)>;
  void SetReadObserver(ReadObserver observer) { observer_ = std::move(observer); }

 private:
  // Sets the sizes for `bytes` of content.
  LoadError Prepare(std::size_t largestFreeBlock, std::int64_t bytes, std::uint16_t recordSize);
  // Lays the chunks out for the prepared size and fills them by calls of read,
  // each for one or more whole chunks; a large file is read by a few threads at once.
  LoadError Fill(const ContentReader& read);
  // Lays the chunks out back to back over `data` (block_'s or the mapping's), which
  // holds the prepared size.
  LoadError LayOutChunks(std::uint8_t* data);
  // Shows [0, total) of `data` to the observer in stretches, as a read would.
  void ObserveHeld(std::uint8_t* data, std::size_t total) const;
  // Reads the stream into block_; the count of bytes read, or the error.
  LoadError ReadStream(platform::InputStream& input, std::size_t largestFreeBlock,
                       const std::function<void(std::int64_t)>& onRead, std::int64_t mostBytes,
                       std::int64_t& total);
  // Appends one chunk of n bytes, its data at `block` (of its own when null), and
  // returns its data; nullptr when memory is out.
  std::uint8_t* AppendChunk(std::uint16_t n, std::uint8_t* block);

  FileBlock block_;                  // the chunks' data, unless an allocator is set
  platform::FileMapping mapping_;    // or the file itself, mapped
  std::vector<MemoryChunk> chunks_;  // chunk p div C holds byte p
  std::uint16_t recordSize_ = 1;
  std::uint16_t capacity_ = kChunkLimit;
  std::int32_t recordCount_ = 0;
  std::int32_t size_ = 0;
  std::int64_t fileSize_ = 0;
  std::optional<platform::DosFiles::Times> times_;
  std::optional<std::uint32_t> owner_;
  BlockAllocator allocator_;
  ReadObserver observer_;
  bool growing_ = false;      // BeginGrowing: block_ is reserved, chunks_ has room for all
  std::size_t held_ = 0;      // of a growing file
  std::size_t reserved_ = 0;  // the most bytes a growing file may hold
};

// One reader's position in a loaded file, read line by line: the renderer, the
// search and the tools each keep their own, so none moves another's.
class LineCursor {
 public:
  explicit LineCursor(const MemoryFile& file, std::int32_t position = 0)
      : file_(&file), position_(position) {}
  void Seek(std::int32_t position) { position_ = position; }
  std::int32_t Position() const { return position_; }
  // Signed comparison, so a position past the end (after the empty line of a final
  // end-of-file mark) is at the end too.
  bool AtEnd() const { return position_ >= file_->RecordCount(); }
  // MemoryFile::ReadLine from this position.
  std::int32_t ReadLine(TextLine& destination) { return file_->ReadLine(position_, destination); }

 private:
  const MemoryFile* file_;
  std::int32_t position_;
};

}  // namespace tessary::document
