#pragma once
// SHA-256 (FIPS 180-4) as lower-case hex: the checksum that tells whether a file is still what
// an import wrote (the import history), and what the archive tests compare members with.
#include <string>
#include <string_view>

namespace orvane {

std::string Sha256Hex(std::string_view data);

}  // namespace orvane
