/*
 * Makes and removes folders, completes paths and recognizes temporary file names. The folder and
 * path calls convert their CP932 bytes with PathFromBytes and pass an error_code, so that a failed
 * system call becomes a false or empty result. TargetOfTempFile judges the name alone, without
 * looking at the disk.
 */
#include "text/file_system.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text/cp932.h"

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

// The folder and full-path calls are the same on every system through the standard library.
bool MakeFolder(const Bytes& path) {
  std::error_code error;
  // create_directory also returns false, without an error, when the folder already exists.
  return std::filesystem::create_directory(PathFromBytes(path), error) && !error;
}

bool RemoveFolder(const Bytes& path) {
  std::error_code error;
  // remove would delete a file too, so the type is checked first; symlink_status keeps a link to a
  // folder from passing.
  return std::filesystem::is_directory(
             std::filesystem::symlink_status(PathFromBytes(path), error)) &&
         std::filesystem::remove(PathFromBytes(path), error) && !error;
}

std::optional<Bytes> FullPath(const Bytes& path) {
  std::error_code error;
  const auto full = std::filesystem::absolute(PathFromBytes(path), error);
  if (error) return std::nullopt;
  return BytesFromPath(full.lexically_normal());
}

bool IsFullPath(const Bytes& path) { return PathFromBytes(path).is_absolute(); }

std::optional<Bytes> TargetOfTempFile(std::string_view entryName) {
  std::string_view name = entryName;
  if (name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix)) {
    name.remove_prefix(kTempPrefix.size());
    name.remove_suffix(kTempSuffix.size());
    // At least one target character, the dash and six random characters must remain.
    if (name.size() < kTempRandomBytes + 2 || name[name.size() - kTempRandomBytes - 1] != '-' ||
        !IsRandomPart(name.substr(name.size() - kTempRandomBytes)))
      return std::nullopt;
    return Bytes(name.substr(0, name.size() - kTempRandomBytes - 1));
  }
  // Clamped so that a short name gives 0 instead of wrapping. For a.txt.orvane-Ab12Cd, 19 - 14
  // gives 5, so a.txt is returned.
  const std::size_t marker =
      name.size() - std::min(name.size(), kTempRandomBytes + kEarlierMarker.size());
  if (marker > 0 && name.substr(marker, kEarlierMarker.size()) == kEarlierMarker &&
      IsRandomPart(name.substr(marker + kEarlierMarker.size())))
    return Bytes(name.substr(0, marker));
  return std::nullopt;
}

}  // namespace orvane
