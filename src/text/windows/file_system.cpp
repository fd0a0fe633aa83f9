// The file-system seam on Windows. Every call is the wide (W) form on a path made from the CP932
// bytes by PathFromBytes, so no name passes through the narrow code page of the process.
#include "text/file_system.h"

#include <windows.h>

#include <thread>

#include "text/cp932.h"

namespace orvane {
namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Value(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

std::wstring Wide(const Bytes& path) { return PathFromBytes(path).native(); }

// The errors that mean "nothing there" rather than "something there that cannot be used". An
// invalid name (PathFromBytes puts '?' for bytes that are not CP932) names nothing either.
bool IsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE;
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

FileStatus StatusFrom(HANDLE file) {
  FileStatus status;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    status.type = FileType::Special;
    return status;
  }
  if (!::GetFileInformationByHandle(file, &info)) {
    status.type = FileType::Unknown;
    return status;
  }
  status.type =
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileType::Folder : FileType::Regular;
  status.stamp.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  status.stamp.modified = static_cast<std::int64_t>(
      Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  status.stamp.volume = info.dwVolumeSerialNumber;
  status.stamp.identity = Join(info.nFileIndexHigh, info.nFileIndexLow);
  status.writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  return status;
}

// Opens what is at path for looking at it only (no read or write access, every sharing mode, so
// that nothing another program holds open is disturbed). Folders open too.
HANDLE OpenForStatus(const std::wstring& path, DWORD flags) {
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// Whether path is itself a symbolic link (not followed). Asked of the open link rather than
// through FindFirstFileW, which would read '?' and '*' in the name as wildcards.
bool IsSymbolicLink(const std::wstring& path) {
  const HANDLE link = OpenForStatus(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (link == INVALID_HANDLE_VALUE) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool got =
      ::GetFileInformationByHandleEx(link, FileAttributeTagInfo, &tag, sizeof tag) != 0;
  ::CloseHandle(link);
  return got && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

// The program names the current folder with an empty folder part (FolderPart of a bare name).
Bytes FolderOrCurrent(const Bytes& folder) { return folder.empty() ? Bytes(".") : folder; }
}  // namespace

FileStatus StatusOf(const Bytes& path) {
  const HANDLE file = OpenForStatus(Wide(path), 0);
  if (file == INVALID_HANDLE_VALUE) {
    FileStatus status;
    status.type = IsMissingError(::GetLastError()) ? FileType::Missing : FileType::Unknown;
    return status;
  }
  const FileStatus status = StatusFrom(file);
  ::CloseHandle(file);
  return status;
}

// The access check of StatusOf is POSIX's alone: here they are one look already.
FileStatus StampOf(const Bytes& path) { return StatusOf(path); }

std::optional<Bytes> FinalPath(const Bytes& path) {
  const std::wstring native = Wide(path);
  if (!IsSymbolicLink(native)) return path;
  // The system follows the whole chain; a link whose target is missing cannot be followed here.
  const HANDLE file = OpenForStatus(native, 0);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= final.size()) {
    final.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  ::CloseHandle(file);
  if (n == 0 || n >= final.size()) return std::nullopt;
  final.resize(n);
  // The answer has the \\?\ prefix of a long path; the program's paths are plain drive paths.
  if (final.starts_with(L"\\\\?\\UNC\\")) {
    final.replace(0, 8, L"\\\\");
  } else if (final.starts_with(L"\\\\?\\")) {
    final.erase(0, 4);
  }
  return BytesFromPath(std::filesystem::path(final));
}

std::optional<Bytes> FinalPathAndStatus(const Bytes& path, FileStatus& status) {
  auto final = FinalPath(path);
  if (final) status = StatusOf(*final);
  return final;
}

std::optional<Bytes> LinkToAnotherOwner(const Bytes&, const Bytes&) { return std::nullopt; }

bool AdoptFolderOwner(const Bytes&) { return true; }

std::optional<std::vector<Bytes>> FolderEntries(const Bytes& folder) {
  WIN32_FIND_DATAW data{};
  const std::wstring pattern = Wide(WithTrailingSeparator(FolderOrCurrent(folder)) + "*");
  const HANDLE find = ::FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<Bytes>{};
    return std::nullopt;
  }
  std::vector<Bytes> names;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (auto bytes = BytesFromPath(std::filesystem::path(name))) names.push_back(std::move(*bytes));
  } while (::FindNextFileW(find, &data));
  const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(find);
  if (!complete) return std::nullopt;
  return names;
}

bool RemoveFile(const Bytes& path) { return ::DeleteFileW(Wide(path).c_str()) != 0; }

bool LinkFile(const Bytes& existing, const Bytes& link) {
  const HANDLE file = OpenForStatus(Wide(existing), 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool alone = ::GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1;
  ::CloseHandle(file);
  if (!alone) return false;
  return ::CreateHardLinkW(Wide(link).c_str(), Wide(existing).c_str(), nullptr) != 0;
}

bool SyncFolder(const Bytes&) { return true; }

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) ::CloseHandle(Handle(handle_));
}

OpenStatus ReadOnlyFile::Open(const Bytes& path) {
  const std::wstring native = Wide(path);
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so that it is told apart from a failure.
  // Every sharing mode: another program may write, rename or replace the file meanwhile, as it
  // may on Linux; the stamp tells the change.
  const HANDLE file = ::CreateFileW(
      native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return IsMissingError(::GetLastError()) ? OpenStatus::Missing : OpenStatus::Failed;
  }
  const FileStatus status = StatusFrom(file);
  if (status.type != FileType::Regular) {
    ::CloseHandle(file);
    if (status.type == FileType::Folder) return OpenStatus::Folder;
    return status.type == FileType::Unknown ? OpenStatus::Failed : OpenStatus::NotRegular;
  }
  handle_ = Value(file);
  status_ = status;
  return OpenStatus::Opened;
}

long long ReadOnlyFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(Handle(handle_), static_cast<char*>(buffer) + done, chunk, &n, &position)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return static_cast<long long>(done);
}

long long ReadOnlyFile::ReadOnce(void* buffer, std::size_t size, std::uint64_t offset) const {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD n = 0;
  if (!::ReadFile(Handle(handle_), buffer, chunk, &n, &position))
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return static_cast<long long>(n);
}

// No sharing: open only to this process until it is closed and renamed.
bool ReplacementFile::MakeNew(const Bytes& path, const FileStatus&, bool& taken) {
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    diskFull_ = IsDiskFull(error);
    return false;
  }
  handle_ = Value(file);
  return true;
}

bool ReplacementFile::Write(std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(Handle(handle_), data.data(), chunk, &n, nullptr) || n == 0) {
      diskFull_ = diskFull_ || IsDiskFull(::GetLastError());
      return false;
    }
    data.remove_prefix(n);
  }
  return true;
}

// The system's cache writes the file out in time on its own; there is no call that starts the
// write-back of one file without waiting for it.
void ReplacementFile::StartFlush() {}

bool ReplacementFile::Flush() {
  const bool flushed = ::FlushFileBuffers(Handle(handle_)) != 0;
  diskFull_ = diskFull_ || (!flushed && IsDiskFull(::GetLastError()));
  return flushed;
}

bool ReplacementFile::Close() {
  const HANDLE file = Handle(handle_);
  handle_ = -1;
  return ::CloseHandle(file) != 0;
}

// ReplaceFileW gives the new file the old one's attributes, security, streams and creation time,
// which a rename over it would drop. It leaves no backup (none is asked for).
bool ReplacementFile::RenameOverTarget() const {
  const std::wstring temp = Wide(tempPath_);
  const std::wstring target = Wide(target_);
  if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    return ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr) != 0;
  return ::MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void ReplacementFile::CloseHandle() {
  ::CloseHandle(Handle(handle_));
  handle_ = -1;
}

FolderLock::~FolderLock() {
  if (handle_ != -1) ::CloseHandle(Handle(handle_));  // closing releases the lock
}

LockStatus FolderLock::Take(const Bytes& folder, std::chrono::milliseconds wait) {
  const Bytes lockFolder = FolderOrCurrent(folder);
  const FileStatus status = StatusOf(lockFolder);
  if (status.type == FileType::Missing) return LockStatus::Missing;
  if (status.type != FileType::Folder) return LockStatus::Failed;
  const HANDLE file = ::CreateFileW(Wide(WithTrailingSeparator(lockFolder) + "Orvane.lock").c_str(),
                                    GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LockStatus::Failed;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED whole{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
      handle_ = Value(file);
      return LockStatus::Taken;
    }
    if (::GetLastError() != ERROR_LOCK_VIOLATION) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::CloseHandle(file);
      return LockStatus::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::CloseHandle(file);
  return LockStatus::Failed;
}

}  // namespace orvane
