#include "text/file_system.h"

#include <algorithm>

namespace orvane {
namespace {

constexpr std::string_view kEarlierMarker = ".orvane-";

bool IsRandomPart(std::string_view part) {
  if (part.size() != kTempRandomBytes) return false;
  for (const char c : part) {
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

}  // namespace

std::optional<Bytes> TargetOfTempFile(std::string_view entryName) {
  std::string_view name = entryName;
  if (name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix)) {
    name.remove_prefix(kTempPrefix.size());
    name.remove_suffix(kTempSuffix.size());
    if (name.size() < kTempRandomBytes + 2 || name[name.size() - kTempRandomBytes - 1] != '-' ||
        !IsRandomPart(name.substr(name.size() - kTempRandomBytes)))
      return std::nullopt;
    return Bytes(name.substr(0, name.size() - kTempRandomBytes - 1));
  }
  const std::size_t marker =
      name.size() - std::min(name.size(), kTempRandomBytes + kEarlierMarker.size());
  if (marker > 0 && name.substr(marker, kEarlierMarker.size()) == kEarlierMarker &&
      IsRandomPart(name.substr(marker + kEarlierMarker.size())))
    return Bytes(name.substr(0, marker));
  return std::nullopt;
}

}  // namespace orvane
