#pragma once
// Room for a large block of bytes that is written once, front to back, and then only read: an
// input file read whole. Unlike a Bytes, it is not filled with zeros before it is written. On
// Linux a large one is a mapping of its own whose pages are brought in at once when it is made,
// rather than one 4 KB fault at a time as they are first written. Elsewhere (and for small sizes)
// it is plain heap memory.
#include <cstddef>

namespace orvane {

class LargeBuffer {
 public:
  LargeBuffer() = default;
  // size bytes, their values unset. Throws std::bad_alloc when the memory cannot be had.
  explicit LargeBuffer(std::size_t size);
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  ~LargeBuffer();

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Keeps the first min(size(), size) bytes; those added have no set value. May move the bytes.
  // Throws std::bad_alloc as the constructor; the buffer is then as it was.
  void resize(std::size_t size);

 private:
  void Release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // the length of the mapping, or 0 for heap memory
};

// Brings in at once, ready to be written, the pages that lie wholly within size bytes from data,
// memory the caller holds and is about to write: one system call instead of a fault per page. Only
// advice: where the system has no such call (before Linux 5.14, or elsewhere) the pages come in
// as they are written.
void BringInForWriting(void* data, std::size_t size);

}  // namespace orvane
