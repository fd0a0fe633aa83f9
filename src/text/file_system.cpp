#include "text/file_system.h"

#include <algorithm>
#include <filesystem>
#include <random>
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

// Six random letters or digits for a temporary file's name. Only another name is needed when one
// is taken, not a secret: the file is made with an exclusive create either way.
Bytes RandomPart() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{(std::uint64_t{std::random_device{}()} << 32) ^
                                         std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  Bytes part(kTempRandomBytes, ' ');
  for (char& c : part) c = kAlphabet[pick(generator)];
  return part;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const Bytes& target, const FileStatus& existing) {
  Discard();
  target_ = target;
  renamed_ = false;
  lateError_ = false;
  holdOpen_ = false;
  diskFull_ = false;
  const Bytes prefix = FolderPart(target) + Bytes(kTempPrefix) + NamePart(target) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const Bytes temp = prefix + RandomPart() + Bytes(kTempSuffix);
    bool taken = false;
    const bool made = MakeNew(temp, existing, taken);
    // Made, even where what it takes over failed: then it is this run's to remove.
    if (handle_ != -1) tempPath_ = temp;
    if (made || !taken) return made;
  }
  return false;
}

bool ReplacementFile::ReplaceWithRename() {
  if (!RenameOverTarget()) return false;
  renamed_ = true;
  return true;
}

void ReplacementFile::Discard() {
  if (handle_ != -1) CloseHandle();
  if (!tempPath_.empty() && !renamed_) RemoveFile(tempPath_);
  tempPath_.clear();
}

// The folder and full-path calls are the same on every system through the standard library.
bool MakeFolder(const Bytes& path) {
  std::error_code error;
  if (!std::filesystem::create_directory(PathFromBytes(path), error) || error) return false;
  if (AdoptFolderOwner(path)) return true;
  RemoveFolder(path);
  return false;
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

bool IsFullPath(const Bytes& path) {
#ifdef _WIN32
  return PathFromBytes(path).is_absolute();
#else
  // The standard library's rule on POSIX systems, without making the path: a full path has a root
  // folder, which is a leading '/'. No CP932 character starts with a trail byte, so the first byte
  // is '/' exactly when the first character is.
  return path.starts_with('/');
#endif
}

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

FileType TypeOf(const Bytes& path) {
  std::error_code error;
  const auto status = std::filesystem::status(PathFromBytes(path), error);
  switch (status.type()) {
    case std::filesystem::file_type::not_found: return FileType::Missing;
    case std::filesystem::file_type::regular: return FileType::Regular;
    case std::filesystem::file_type::directory: return FileType::Folder;
    case std::filesystem::file_type::none:
    case std::filesystem::file_type::unknown: return FileType::Unknown;
    default: return FileType::Special;
  }
}

}  // namespace orvane
