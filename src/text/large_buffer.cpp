#include "text/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvane {
namespace {

#if defined(__linux__)
// The system's page size, which a mapping and the ranges of madvise are counted in.
std::size_t Page() {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}
// Below this the heap serves the room without a system call of its own.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;

std::size_t RoundUp(std::size_t size) { return (size + Page() - 1) / Page() * Page(); }

// length bytes (a whole number of pages) mapped on their own, their pages brought in at once
// (MAP_POPULATE): one system call instead of a fault per page as the read writes them. Huge pages
// are not asked for: after other programs have run, the system must first make room for them,
// which costs more than the faults they save. nullptr when the system refuses.
char* Map(std::size_t length) {
  void* const mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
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
    char* const data = Map(length);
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

void BringInForWriting(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const std::uintptr_t page = Page();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + size) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
}

}  // namespace orvane
