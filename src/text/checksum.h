#pragma once
// A checksum of a file's contents: what the import history keeps to tell whether a file is still
// what an import wrote, or what it held before. XXH64 (seed 0), as 16 lower-case hex digits: not a
// cryptographic digest, but one that no edit or rewrite by another program passes unnoticed
// except by a 1 in 2^64 chance, and fast enough to run over every file an import writes.
#include <string_view>

#include "text/bytes.h"

namespace orvane {

Bytes ContentChecksum(std::string_view data);

}  // namespace orvane
