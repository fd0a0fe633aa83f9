#include "text/checksum.h"

#include <algorithm>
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

// r must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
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
  // Runs from the last byte down so that the first ends up lowest: bytes 01 02 00 00 give 0x0201.
  // The unsigned cast stops bytes from 0x80 up from being sign-extended.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

std::uint64_t Round(std::uint64_t accumulator, std::uint64_t input) {
  return Rotl(accumulator + input * kPrime2, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

// The tail of XXH64 after the stripes: the bytes of the last stripe that is not whole, and the
// avalanche. hash holds the merged lanes (or the seed for a short input) plus the total length.
std::uint64_t Finalize(std::uint64_t hash, const char* p, const char* end) {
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

std::uint64_t Merged(const std::uint64_t (&lanes)[4]) {
  std::uint64_t hash =
      Rotl(lanes[0], 1) + Rotl(lanes[1], 7) + Rotl(lanes[2], 12) + Rotl(lanes[3], 18);
  for (const std::uint64_t lane : lanes) hash = Merge(hash, lane);
  return hash;
}

// The four lanes are four chains of their own: held in locals, so that the compiler keeps them in
// registers. Left in the array, they would be stored and loaded again for every stripe, since the
// bytes read (char) may alias them as far as it can tell, and each round would wait on memory.
const char* Stripes(std::uint64_t (&lanes)[4], const char* p, const char* end) {
  std::uint64_t lane0 = lanes[0];
  std::uint64_t lane1 = lanes[1];
  std::uint64_t lane2 = lanes[2];
  std::uint64_t lane3 = lanes[3];
  for (; end - p >= 32; p += 32) {
    lane0 = Round(lane0, Read(p, 8));
    lane1 = Round(lane1, Read(p + 8, 8));
    lane2 = Round(lane2, Read(p + 16, 8));
    lane3 = Round(lane3, Read(p + 24, 8));
  }
  lanes[0] = lane0;
  lanes[1] = lane1;
  lanes[2] = lane2;
  lanes[3] = lane3;
  return p;
}

constexpr std::uint64_t kStartLanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};

std::uint64_t Xxh64(std::string_view data) {
  const char* p = data.data();
  const char* const end = p + data.size();
  std::uint64_t hash = kPrime5;
  if (data.size() >= 32) {
    std::uint64_t lanes[4] = {kStartLanes[0], kStartLanes[1], kStartLanes[2], kStartLanes[3]};
    p = Stripes(lanes, p, end);
    hash = Merged(lanes);
  }
  return Finalize(hash + data.size(), p, end);
}

Bytes Hex(std::uint64_t value) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
  return hex;
}

}  // namespace

Bytes ContentChecksum(std::string_view data) { return Hex(Xxh64(data)); }

ContentChecksummer::ContentChecksummer()
    : lanes_{kStartLanes[0], kStartLanes[1], kStartLanes[2], kStartLanes[3]} {}

void ContentChecksummer::Add(std::string_view data) {
  if (data.empty()) return;  // its data may be null, which memcpy does not take
  total_ += data.size();
  const char* p = data.data();
  const char* const end = p + data.size();
  if (held_ > 0) {
    const std::size_t take = std::min<std::size_t>(sizeof stripe_ - held_, data.size());
    std::memcpy(stripe_ + held_, p, take);
    held_ += take;
    p += take;
    if (held_ < sizeof stripe_) return;
    Stripes(lanes_, stripe_, stripe_ + sizeof stripe_);
    held_ = 0;
  }
  p = Stripes(lanes_, p, end);
  std::memcpy(stripe_, p, static_cast<std::size_t>(end - p));
  held_ = static_cast<std::size_t>(end - p);
}

Bytes ContentChecksummer::Finish() const {
  const std::uint64_t hash = total_ >= sizeof stripe_ ? Merged(lanes_) : kPrime5;
  return Hex(Finalize(hash + total_, stripe_, stripe_ + held_));
}

}  // namespace orvane
