#include "text/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvane {
namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a mapping of its own would waste more than it saves: the heap serves it.
constexpr std::size_t kMapFrom = std::size_t{4} << 20;

std::size_t RoundUp(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

// length bytes (a multiple of kHugePage) mapped at a 2 MB boundary, or nullptr. The mapping asks
// for one huge page more and gives back what lies before the boundary and after the end.
char* MapAligned(std::size_t length) {
  const std::size_t asked = length + kHugePage;
  void* const mapped =
      mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const std::size_t tail = asked - (aligned - start) - length;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  char* const data = reinterpret_cast<char*>(aligned);
  // Either is only advice: a system without huge pages refuses the first, one older than 5.14
  // the second, and the memory is as good without them.
  if (madvise(data, length, MADV_HUGEPAGE) != 0) {
#if defined(MADV_POPULATE_WRITE)
    madvise(data, length, MADV_POPULATE_WRITE);
#endif
  }
  return data;
}
#endif

}  // namespace

LargeBuffer::LargeBuffer(std::size_t size) { resize(size); }

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

LargeBuffer::~LargeBuffer() { Release(); }

void LargeBuffer::Release() noexcept {
#if defined(__linux__)
  if (mapped_ != 0) {
    munmap(data_, mapped_);
    data_ = nullptr;
    mapped_ = 0;
    return;
  }
#endif
  std::free(data_);
  data_ = nullptr;
}

void LargeBuffer::resize(std::size_t size) {
#if defined(__linux__)
  if (size <= mapped_) {
    size_ = size;
    return;
  }
  if (size >= kMapFrom) {
    const std::size_t length = RoundUp(size);
    char* const data = MapAligned(length);
    if (data == nullptr) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(data, data_, size_);
    Release();
    data_ = data;
    size_ = size;
    mapped_ = length;
    return;
  }
#endif
  if (size == size_) return;
  void* const data = std::realloc(data_, std::max<std::size_t>(size, 1));
  if (data == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(data);
  size_ = size;
}

}  // namespace orvane

namespace orvane {

void BringInForWriting(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + size) & ~(kPage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
}

}  // namespace orvane
