#pragma once
// A checksum of a file's contents: what the import history keeps to tell whether a file is still
// what an import wrote, or what it held before. XXH64 (seed 0), as 16 lower-case hex digits: not a
// cryptographic digest, but one that no edit or rewrite by another program passes unnoticed
// except by a 1 in 2^64 chance, and fast enough to run over every file an import writes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/bytes.h"

namespace orvane {

Bytes ContentChecksum(std::string_view data);

// ContentChecksum of bytes that come in pieces, as a file is written block by block: the same
// checksum as of the pieces joined, without a pass of its own over them.
class ContentChecksummer {
 public:
  ContentChecksummer();
  void Add(std::string_view data);
  Bytes Finish() const;

 private:
  std::uint64_t lanes_[4];
  char stripe_[32];  // the bytes of a stripe not yet whole
  std::size_t held_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace orvane
