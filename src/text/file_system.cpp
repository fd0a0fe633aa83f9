#include "text/file_system.h"

#include <filesystem>
#include <system_error>

#include "text/cp932.h"

namespace orvane {
namespace {

bool IsRandomPart(std::string_view part) {
  if (part.size() != kTempRandomBytes) return false;
  for (const char c : part) {
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

// Whether name is head + six random characters + tail.
bool IsNamed(std::string_view name, std::string_view head, std::string_view tail) {
  if (name.size() != head.size() + kTempRandomBytes + tail.size()) return false;
  if (!name.starts_with(head) || !name.ends_with(tail)) return false;
  return IsRandomPart(name.substr(head.size(), kTempRandomBytes));
}

}  // namespace

// The two folder calls are the same on every system through the standard library.
bool MakeFolder(const Bytes& path) {
  std::error_code error;
  return std::filesystem::create_directory(PathFromBytes(path), error) && !error;
}

bool RemoveFolder(const Bytes& path) {
  std::error_code error;
  return std::filesystem::is_directory(
             std::filesystem::symlink_status(PathFromBytes(path), error)) &&
         std::filesystem::remove(PathFromBytes(path), error) && !error;
}

bool IsTempFileOf(std::string_view entryName, std::string_view targetName) {
  const Bytes head = Bytes(kTempPrefix) + Bytes(targetName) + "-";
  const Bytes earlierHead = Bytes(targetName) + ".orvane-";
  return IsNamed(entryName, head, kTempSuffix) || IsNamed(entryName, earlierHead, "");
}

}  // namespace orvane
