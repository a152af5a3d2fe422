#include "document/file_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace tessary::document {

namespace {

// A huge page on x86-64 and most other systems; a smaller one costs nothing here.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Maps `length` bytes that start on a huge-page boundary, so that every whole huge
// page of them can be one: a huge page more is mapped, then both ends are trimmed.
// nullptr when the system refuses.
std::uint8_t* MapAligned(std::size_t length, int protection, int flags) {
  void* area = ::mmap(nullptr, length + kHugePage, protection, flags, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  auto* start = static_cast<std::uint8_t*>(area);
  const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(start) % kHugePage;
  const std::size_t head = misalignment == 0 ? 0 : kHugePage - misalignment;
  if (head > 0) ::munmap(start, head);
  ::munmap(start + head + length, kHugePage - head);
  // Only advice: without huge pages the block works the same, with more faults.
  ::madvise(start + head, length, MADV_HUGEPAGE);
  return start + head;
}

}  // namespace

std::size_t FileBlock::MappedLength(std::size_t bytes) {
  // Below half a huge page the heap's pages are good enough.
  if (bytes < kHugePage / 2) return 0;
  // The end is a whole huge page when at most half of it goes unused; otherwise a
  // small page, since a huge page is resident whole.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t huge = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  return huge - bytes <= kHugePage / 2 ? huge : (bytes + page - 1) / page * page;
}

bool FileBlock::Allocate(std::size_t bytes) {
  Release();
  const std::size_t length = MappedLength(bytes);
  if (length == 0) {
    data_ = new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes];
    return data_ != nullptr;
  }
  data_ = MapAligned(length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS);
  if (data_ == nullptr) return false;
  mapped_ = length;
  return true;
}

bool FileBlock::Resize(std::size_t bytes, std::size_t kept) {
  kept = std::min(kept, bytes);
  const std::size_t length = MappedLength(bytes);
  if (mapped_ > 0 && length > 0) {
    void* moved = ::mremap(data_, mapped_, length, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return false;
    data_ = static_cast<std::uint8_t*>(moved);
    mapped_ = length;
    ::madvise(data_, mapped_, MADV_HUGEPAGE);
    return true;
  }
  FileBlock resized;
  if (!resized.Allocate(bytes)) return false;
  if (kept > 0) std::memcpy(resized.data_, data_, kept);
  std::swap(data_, resized.data_);
  std::swap(mapped_, resized.mapped_);
  return true;  // the old block goes with `resized`
}

bool FileBlock::Reserve(std::size_t bytes) {
  Release();
  const std::size_t length =
      (std::max<std::size_t>(bytes, 1) + kHugePage - 1) / kHugePage * kHugePage;
  // No access yet: address space that no commit charge or resident page counts.
  data_ = MapAligned(length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE);
  if (data_ == nullptr) return false;
  mapped_ = length;
  committed_ = 0;
  return true;
}

bool FileBlock::Commit(std::size_t bytes) {
  if (bytes <= committed_) return true;
  if (bytes > mapped_) return false;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t end = std::min(mapped_, (bytes + page - 1) / page * page);
  if (::mprotect(data_ + committed_, end - committed_, PROT_READ | PROT_WRITE) != 0) return false;
  committed_ = end;
  return true;
}

void FileBlock::Release() {
  committed_ = 0;
  if (data_ == nullptr) return;
  if (mapped_ > 0) {
    ::munmap(data_, mapped_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  mapped_ = 0;
}

}  // namespace tessary::document
