#include "document/memory_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessary::document {

namespace {

constexpr std::int64_t kLargestFile = kLargestFileSize;
static_assert(kLargestFile == std::numeric_limits<std::int32_t>::max());

// A stream is read into a block of this size at first, doubled whenever it fills.
constexpr std::size_t kFirstStreamBlock = std::size_t{64} << 10;
// At most this much is asked of one read, so that the progress of a large
// redirected file shows as it is read.
constexpr std::size_t kLargestStreamRead = std::size_t{1} << 20;

static_assert(LineEndsAreLineFeedAndMarkOnly());

// The first line feed or end-of-file mark in [begin, end), or end. Two memchr
// passes are much faster than one test of every byte; they go a block at a time,
// so that a line costs its own bytes only, not a scan for a line feed to the end
// of the chunk (a run of end-of-file marks would make that quadratic).
const std::uint8_t* FindTerminator(const std::uint8_t* begin, const std::uint8_t* end) {
  constexpr std::size_t kBlock = 256;
  // Most lines are short (a page line of a dense document is a dozen bytes): a
  // plain look at their first bytes costs less than a call to start a block's.
  constexpr std::size_t kShortLine = 32;
  const auto total = static_cast<std::size_t>(end - begin);
  for (std::size_t at = 0; at < std::min(total, kShortLine); ++at) {
    if (begin[at] == kLineFeed || begin[at] == kEndOfFileMark) return begin + at;
  }
  for (std::size_t at = 0; at < total; at += kBlock) {
    const std::uint8_t* block = begin + at;
    const std::size_t length = std::min(kBlock, total - at);
    const auto* lineFeed = static_cast<const std::uint8_t*>(std::memchr(block, kLineFeed, length));
    const std::size_t before =
        lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - block) : length;
    const auto* mark = static_cast<const std::uint8_t*>(std::memchr(block, kEndOfFileMark, before));
    if (mark != nullptr) return mark;
    if (lineFeed != nullptr) return lineFeed;
  }
  return end;
}

}  // namespace

std::string_view DescribeLoadError(LoadError error) {
  switch (error) {
    case LoadError::None:
      return "loaded";
    case LoadError::Missing:
      return "no such file";
    case LoadError::Denied:
      return "permission denied";
    case LoadError::NotRegular:
      return "not a regular file";
    case LoadError::TooLarge:
      return "2 GiB or more";
    case LoadError::NoRoom:
    case LoadError::OutOfMemory:
      return "out of memory";
    case LoadError::ShortRead:
      return "could not be read whole";
    case LoadError::TooManyPages:
      return "too many pages: the index would be 2 GiB or more";
  }
  return "cannot be read";
}

LoadError MemoryFile::Prepare(std::size_t largestFreeBlock, std::int64_t bytes,
                              std::uint16_t recordSize) {
  if (recordSize == 0 || recordSize > kChunkLimit) return LoadError::TooLarge;
  // Positions are 32-bit signed: a larger file could not be read.
  if (bytes < 0 || bytes > kLargestFile) return LoadError::TooLarge;
  // The whole file must fit in one block; equal is enough.
  if (largestFreeBlock < static_cast<std::size_t>(bytes)) return LoadError::NoRoom;
  recordSize_ = recordSize;
  capacity_ = ChunkCapacity(recordSize);
  recordCount_ = static_cast<std::int32_t>(bytes / recordSize);
  size_ = static_cast<std::int32_t>(static_cast<std::int64_t>(recordCount_) * recordSize);
  fileSize_ = bytes;
  return LoadError::None;
}

std::uint8_t* MemoryFile::AppendChunk(std::uint16_t n, std::uint8_t* block) {
  MemoryChunk chunk;
  if (block != nullptr) {
    chunk.data = {block, ChunkBlockRelease{false}};
  } else {
    chunk.data.reset(allocator_ ? allocator_(n) : new (std::nothrow) std::uint8_t[n]);
    if (!chunk.data) return nullptr;
  }
  chunk.size = n;
  chunks_.push_back(std::move(chunk));  // room was reserved
  return chunks_.back().data.get();
}

namespace {

// What the observer is shown at a time: small enough to be still in the
// processor's cache when it looks at it.
constexpr std::size_t kObservedStretch = std::size_t{512} << 10;

// Reads [0, total) of the block by parts at once: copying from the system's file
// cache into new memory costs as much again for the page faults as for the copy,
// and both go as many times faster as there are processors doing them. A part
// has at least 8 MiB, so a small file is read by this thread alone.
bool ReadInParts(std::uint8_t* block, std::size_t total, const MemoryFile::ContentReader& read) {
  constexpr std::size_t kPartBytes = std::size_t{8} << 20;
  constexpr std::size_t kPartAlignment = std::size_t{2} << 20;  // a huge page each
  constexpr unsigned kMostParts = 4;
  // Asking for the processors reads a system file: not for a file of one part.
  if (total / kPartBytes < 2) return read(0, std::span<std::uint8_t>(block, total));
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const auto parts = static_cast<unsigned>(
      std::clamp<std::size_t>(total / kPartBytes, 1, std::min(kMostParts, processors)));
  if (parts == 1) return read(0, std::span<std::uint8_t>(block, total));
  const std::size_t part = (total / parts + kPartAlignment - 1) / kPartAlignment * kPartAlignment;
  std::vector<std::thread> readers;
  std::vector<char> done(parts, 0);  // not vector<bool>: each thread writes its own
  for (unsigned n = 1; n < parts && n * part < total; ++n) {
    const std::size_t from = n * part;
    const std::size_t to = std::min(total, from + part);
    try {
      readers.emplace_back([&, n, from, to] {
        done[n] = read(from, std::span<std::uint8_t>(block + from, to - from));
      });
    } catch (const std::system_error&) {
      // No thread to be had: this one reads the part.
      done[n] = read(from, std::span<std::uint8_t>(block + from, to - from));
    }
  }
  done[0] = read(0, std::span<std::uint8_t>(block, std::min(total, part)));
  for (std::thread& reader : readers) reader.join();
  bool whole = true;
  for (unsigned n = 0; n < parts && n * part < total; ++n) whole = whole && done[n] != 0;
  return whole;
}

}  // namespace

LoadError MemoryFile::Fill(const ContentReader& read) {
  const std::size_t count = (static_cast<std::size_t>(size_) + capacity_ - 1) / capacity_;
  try {
    chunks_.reserve(count);
  } catch (const std::bad_alloc&) {
    return LoadError::OutOfMemory;
  }
  const auto total = static_cast<std::size_t>(size_);
  if (allocator_) {
    // A block of its own for every chunk, each read by itself.
    for (std::size_t at = 0; at < total;) {
      const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(total - at, capacity_));
      std::uint8_t* data = AppendChunk(n, nullptr);
      if (data == nullptr) return LoadError::OutOfMemory;
      if (!read(at, std::span<std::uint8_t>(data, n))) return LoadError::ShortRead;
      at += n;
    }
    return LoadError::None;
  }
  if (total == 0) return LoadError::None;
  // The chunks lie back to back in one block, so one read can fill them all.
  if (!block_.Allocate(total)) return LoadError::OutOfMemory;
  LayOutChunks(block_.Data());
  if (!ReadInParts(block_.Data(), total, read)) return LoadError::ShortRead;
  return LoadError::None;
}

LoadError MemoryFile::LayOutChunks(std::uint8_t* data) {
  const auto total = static_cast<std::size_t>(size_);
  try {
    chunks_.reserve((total + capacity_ - 1) / capacity_);
  } catch (const std::bad_alloc&) {
    return LoadError::OutOfMemory;
  }
  for (std::size_t at = 0; at < total;) {
    const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(total - at, capacity_));
    AppendChunk(n, data + at);
    at += n;
  }
  return LoadError::None;
}

LoadError MemoryFile::ReadStream(platform::InputStream& input, std::size_t largestFreeBlock,
                                 const std::function<void(std::int64_t)>& onRead,
                                 std::int64_t mostBytes, std::int64_t& total) {
  // Room for one byte more than is allowed, so that a byte past the limit shows.
  const auto ceiling = static_cast<std::size_t>(mostBytes) + 1;
  std::size_t room = kFirstStreamBlock;
  if (const std::optional<std::int64_t> coming = input.SizeLeft(); coming && *coming >= 0) {
    if (*coming > mostBytes) return LoadError::TooLarge;
    if (static_cast<std::size_t>(*coming) > largestFreeBlock) return LoadError::NoRoom;
    // One byte more, so that the end is found without growing.
    room = static_cast<std::size_t>(*coming) + 1;
  }
  room = std::min(room, ceiling);
  if (!block_.Allocate(room)) return LoadError::OutOfMemory;
  std::size_t held = 0;
  for (;;) {
    if (held == room) {
      if (room == ceiling) return LoadError::TooLarge;
      const std::size_t grown = std::min(ceiling, room * 2);
      if (!block_.Resize(grown, held)) return LoadError::OutOfMemory;
      room = grown;
    }
    const std::size_t ask = std::min(room - held, kLargestStreamRead);
    const std::optional<std::size_t> count =
        input.Read(std::span<std::uint8_t>(block_.Data() + held, ask));
    if (!count) return LoadError::ShortRead;
    if (*count == 0) break;
    held += std::min(*count, ask);
    if (held > largestFreeBlock) return LoadError::NoRoom;
    if (onRead) onRead(static_cast<std::int64_t>(held));
  }
  if (held > static_cast<std::size_t>(mostBytes)) return LoadError::TooLarge;
  total = static_cast<std::int64_t>(held);
  return LoadError::None;
}

LoadOutcome MemoryFile::ReadAll(platform::InputStream& input, std::size_t largestFreeBlock,
                                std::uint16_t recordSize,
                                const std::function<void(std::int64_t)>& onRead,
                                std::int64_t mostBytes) {
  Close();
  std::int64_t total = 0;
  LoadError error = recordSize == 0 || recordSize > kChunkLimit || mostBytes > kLargestFile
                        ? LoadError::TooLarge
                        : ReadStream(input, largestFreeBlock, onRead, mostBytes, total);
  if (error == LoadError::None) error = Prepare(largestFreeBlock, total, recordSize);
  // The room left over after the last byte goes back.
  if (error == LoadError::None &&
      !block_.Resize(static_cast<std::size_t>(total), static_cast<std::size_t>(total))) {
    error = LoadError::OutOfMemory;
  }
  if (error == LoadError::None) error = LayOutChunks(block_.Data());
  if (error != LoadError::None) Close();
  return {error};
}

LoadOutcome MemoryFile::LoadFrom(std::size_t largestFreeBlock, std::int64_t bytes,
                                 const ContentReader& read, std::uint16_t recordSize) {
  Close();
  LoadError error = Prepare(largestFreeBlock, bytes, recordSize);
  if (error == LoadError::None && observer_) {
    // Read in stretches small enough to be still in the processor's cache when the
    // observer looks at them.
    error = Fill([&](std::size_t offset, std::span<std::uint8_t> block) {
      for (std::size_t at = 0; at < block.size(); at += kObservedStretch) {
        const std::span<std::uint8_t> stretch =
            block.subspan(at, std::min(kObservedStretch, block.size() - at));
        if (!read(offset + at, stretch)) return false;
        observer_(offset + at, stretch);
      }
      return true;
    });
  } else if (error == LoadError::None) {
    error = Fill(read);
  }
  if (error != LoadError::None) Close();
  return {error};
}

LoadOutcome MemoryFile::Open(platform::Machine& machine, std::string_view fileName,
                             std::uint16_t recordSize, platform::DosFiles::Match match,
                             std::int64_t mostBytes) {
  Close();
  platform::DosFiles& files = machine.Files();
  // Only read: a document that grants no writing still opens.
  const auto handle = files.Open(fileName, platform::DosFiles::Access::Read, match);
  if (!handle) {
    switch (files.LastFault()) {
      case platform::DosFiles::Fault::Missing:
        return {LoadError::Missing};
      case platform::DosFiles::Fault::NotRegular:
        return {LoadError::NotRegular};
      default:
        return {LoadError::Denied};
    }
  }
  const std::optional<platform::DosFiles::Times> times = files.TimesOf(*handle);
  const std::optional<std::uint32_t> owner = files.OwnerOf(*handle);
  const std::int64_t bytes = files.Size(*handle);
  if (bytes > mostBytes) {
    files.Close(*handle);
    return {LoadError::TooLarge};
  }
  // Mapped where the system can: no copy, and no fresh memory to fault in; nothing
  // is read until it is used, so there is no long read to show.
  if (!allocator_ && bytes > 0 &&
      Prepare(machine.LargestFreeBlock(), bytes, recordSize) == LoadError::None &&
      files.Map(*handle, static_cast<std::size_t>(bytes), mapping_)) {
    files.Close(*handle);
    if (LayOutChunks(mapping_.Data()) != LoadError::None) {
      Close();
      return {LoadError::OutOfMemory};
    }
    ObserveHeld(mapping_.Data(), static_cast<std::size_t>(size_));
    times_ = times;
    owner_ = owner;
    return {LoadError::None};
  }
  // What the screen says ("Reading file") shows while a read long enough to be seen
  // on a cold disk goes on; a smaller one is over before the terminal would show it.
  if (bytes >= kLongReadBytes) machine.PresentBeforeLongWork();
  const LoadOutcome outcome = LoadFrom(
      machine.LargestFreeBlock(), bytes,
      [&](std::size_t offset, std::span<std::uint8_t> block) {
        // A short read leaves unread bytes, so it fails.
        return files.ReadAt(*handle, static_cast<std::int64_t>(offset), block) == block.size();
      },
      recordSize);
  files.Close(*handle);
  if (outcome) {
    times_ = times;
    owner_ = owner;
  }
  return outcome;
}

void MemoryFile::ObserveHeld(std::uint8_t* data, std::size_t total) const {
  if (!observer_ || total == 0) return;
  // By parts at once, as a large file is read: the first look at a page maps it.
  ReadInParts(data, total, [this](std::size_t offset, std::span<std::uint8_t> part) {
    for (std::size_t at = 0; at < part.size(); at += kObservedStretch) {
      observer_(offset + at, part.subspan(at, std::min(kObservedStretch, part.size() - at)));
    }
    return true;
  });
}

LoadOutcome MemoryFile::Load(platform::Machine& machine, std::span<const std::uint8_t> bytes,
                             std::uint16_t recordSize) {
  return LoadFrom(
      machine.LargestFreeBlock(), static_cast<std::int64_t>(bytes.size()),
      [&](std::size_t offset, std::span<std::uint8_t> block) {
        std::memcpy(block.data(), bytes.data() + offset, block.size());
        return true;
      },
      recordSize);
}

LoadOutcome MemoryFile::BeginGrowing(std::uint16_t recordSize, std::int64_t mostBytes) {
  Close();
  if (recordSize == 0 || recordSize > kChunkLimit || mostBytes < 0 || mostBytes > kLargestFile) {
    return {LoadError::TooLarge};
  }
  recordSize_ = recordSize;
  capacity_ = ChunkCapacity(recordSize);
  const auto most = static_cast<std::size_t>(mostBytes);
  // Room for every chunk at once, so that a chunk never moves while the file grows.
  try {
    chunks_.reserve(most / capacity_ + 1);
  } catch (const std::bad_alloc&) {
    return {LoadError::OutOfMemory};
  }
  if (!block_.Reserve(most)) {
    Close();
    return {LoadError::OutOfMemory};
  }
  growing_ = true;
  held_ = 0;
  reserved_ = most;
  return {LoadError::None};
}

std::span<std::uint8_t> MemoryFile::GrowthRoom(std::size_t most) {
  // Memory is committed a large step ahead, so that a stream of small reads costs
  // few system calls; only the pages written are ever resident.
  constexpr std::size_t kCommitStep = std::size_t{8} << 20;
  if (!growing_) return {};
  const std::size_t wanted = std::min(held_ + most, reserved_);
  if (wanted > block_.Committed() && !block_.Commit(std::min(wanted + kCommitStep, reserved_)) &&
      !block_.Commit(wanted)) {
    return {};
  }
  return {block_.Data() + held_, std::min(wanted, std::min(block_.Committed(), reserved_)) - held_};
}

void MemoryFile::Hold(std::size_t count) {
  held_ = std::min({held_ + count, block_.Committed(), reserved_});
}

bool MemoryFile::Append(std::span<const std::uint8_t> bytes) {
  const std::span<std::uint8_t> room = GrowthRoom(bytes.size());
  if (room.size() < bytes.size()) return false;
  if (!bytes.empty()) std::memcpy(room.data(), bytes.data(), bytes.size());
  Hold(bytes.size());
  return true;
}

void MemoryFile::Overwrite(std::size_t offset, std::span<const std::uint8_t> bytes) {
  if (!growing_ || offset > held_ || bytes.size() > held_ - offset) return;
  std::memcpy(block_.Data() + offset, bytes.data(), bytes.size());
}

void MemoryFile::Reveal(std::int64_t bytes) {
  if (!growing_ || bytes <= fileSize_) return;
  const auto total = static_cast<std::size_t>(std::min<std::int64_t>(bytes, held_));
  recordCount_ = static_cast<std::int32_t>(total / recordSize_);
  size_ = static_cast<std::int32_t>(static_cast<std::size_t>(recordCount_) * recordSize_);
  fileSize_ = static_cast<std::int64_t>(total);
  // Every chunk but the last is full: the last grows, then new ones follow it.
  std::size_t laidOut =
      chunks_.empty() ? 0 : (chunks_.size() - 1) * capacity_ + chunks_.back().size;
  const auto shown = static_cast<std::size_t>(size_);
  if (!chunks_.empty() && chunks_.back().size < capacity_ && laidOut < shown) {
    const std::size_t more =
        std::min<std::size_t>(capacity_ - chunks_.back().size, shown - laidOut);
    chunks_.back().size = static_cast<std::uint16_t>(chunks_.back().size + more);
    laidOut += more;
  }
  while (laidOut < shown) {
    const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(shown - laidOut, capacity_));
    AppendChunk(n, block_.Data() + laidOut);  // room was reserved
    laidOut += n;
  }
}

void MemoryFile::Close() {
  growing_ = false;
  held_ = 0;
  reserved_ = 0;
  chunks_.clear();
  block_.Release();
  mapping_.Release();
  recordCount_ = 0;
  size_ = 0;
  fileSize_ = 0;
  times_.reset();
  owner_.reset();
}

void MemoryFile::ReadRecord(std::uint32_t n, std::span<std::uint8_t> destination) const {
  if (recordCount_ <= 0 || n >= static_cast<std::uint32_t>(recordCount_)) return;
  const std::int64_t start = static_cast<std::int64_t>(n) * recordSize_;
  const MemoryChunk& chunk = chunks_[static_cast<std::size_t>(start / capacity_)];
  const std::size_t count = std::min<std::size_t>(destination.size(), recordSize_);
  std::memcpy(destination.data(), chunk.data.get() + start % capacity_, count);
}

std::int32_t MemoryFile::ReadLine(std::int32_t& position, TextLine& destination) const {
  destination.Assign({});
  if (position < 0) {
    position = recordCount_;
    return 0;
  }
  if (position >= size_) return 0;

  const std::int64_t start = position;
  // The first bytes of the line, one more than the text can keep: a final CR is
  // dropped.
  char kept[TextLine::kCapacity + 1];
  std::size_t keptCount = 0;
  std::int64_t length = 0;  // bytes before the terminator
  std::uint8_t lastByte = 0;
  std::uint8_t terminator = 0;
  bool terminated = false;
  std::size_t chunkIndex = static_cast<std::size_t>(start / capacity_);
  std::size_t offset = static_cast<std::size_t>(start % capacity_);
  // A line that runs over the end of a chunk goes on at the start of the next.
  for (; chunkIndex < chunks_.size(); ++chunkIndex, offset = 0) {
    const MemoryChunk& chunk = chunks_[chunkIndex];
    const std::uint8_t* begin = chunk.data.get() + offset;
    const std::uint8_t* end = chunk.data.get() + chunk.size;
    const std::uint8_t* stop = FindTerminator(begin, end);
    const auto run = static_cast<std::size_t>(stop - begin);
    const std::size_t copy = std::min(run, sizeof kept - keptCount);
    std::memcpy(kept + keptCount, begin, copy);
    keptCount += copy;
    length += static_cast<std::int64_t>(run);
    if (run > 0) lastByte = stop[-1];
    if (stop != end) {
      terminator = *stop;
      terminated = true;
      break;
    }
  }

  const std::int64_t textLength = LineTextLength(length, lastByte);
  // A line the data ends inside ends there.
  const std::int64_t advance = terminated ? LineAdvance(length, terminator) : length;
  const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(textLength), keptCount);
  destination.Assign(std::string_view(kept, shown));
  position = static_cast<std::int32_t>(std::min(start + advance, kLargestFile));
  return static_cast<std::int32_t>(advance);
}

void MemoryFile::Swap(MemoryFile& other) noexcept {
  block_.Swap(other.block_);
  std::swap(mapping_, other.mapping_);
  std::swap(chunks_, other.chunks_);
  std::swap(recordSize_, other.recordSize_);
  std::swap(capacity_, other.capacity_);
  std::swap(recordCount_, other.recordCount_);
  std::swap(size_, other.size_);
  std::swap(fileSize_, other.fileSize_);
  std::swap(times_, other.times_);
  std::swap(owner_, other.owner_);
  std::swap(allocator_, other.allocator_);
  std::swap(observer_, other.observer_);
}

}  // namespace tessary::document
