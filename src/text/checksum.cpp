#include "text/checksum.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace orvane {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4F;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5;

std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian whatever the machine, so that a history moves between systems. On a
// little-endian machine a word is one load (memcpy): the loop over its bytes would cost more than
// the hash itself.
std::uint64_t Read(const char* p, int bytes) {
  if (std::endian::native == std::endian::little && bytes == 8) {
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

std::uint64_t Round(std::uint64_t accumulator, std::uint64_t input) {
  return Rotl(accumulator + input * kPrime2, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

std::uint64_t Xxh64(std::string_view data) {
  const char* p = data.data();
  const char* const end = p + data.size();
  std::uint64_t hash;
  if (data.size() >= 32) {
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    for (; end - p >= 32; p += 32) {
      for (int i = 0; i < 4; ++i) lanes[i] = Round(lanes[i], Read(p + 8 * i, 8));
    }
    hash = Rotl(lanes[0], 1) + Rotl(lanes[1], 7) + Rotl(lanes[2], 12) + Rotl(lanes[3], 18);
    for (const std::uint64_t lane : lanes) hash = Merge(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += data.size();
  for (; end - p >= 8; p += 8) hash = Rotl(hash ^ Round(0, Read(p, 8)), 27) * kPrime1 + kPrime4;
  if (end - p >= 4) {
    hash = Rotl(hash ^ (Read(p, 4) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
  }
  for (; p < end; ++p) {
    hash = Rotl(hash ^ (static_cast<unsigned char>(*p) * kPrime5), 11) * kPrime1;
  }
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace

Bytes ContentChecksum(std::string_view data) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Xxh64(data)));
  return hex;
}

}  // namespace orvane
