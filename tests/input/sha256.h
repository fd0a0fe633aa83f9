#pragma once
// SHA-256 (FIPS 180-4) as lower-case hex, to compare members with a manifest of digests.
#include <string>
#include <string_view>

namespace orvane::test {

std::string Sha256Hex(std::string_view data);

}  // namespace orvane::test
