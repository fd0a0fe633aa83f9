// Folders held open on Windows. The calls take paths, so each name is opened with
// FILE_FLAG_OPEN_REPARSE_POINT and looked at before it is used: a reparse point (a symbolic link,
// a junction) is never followed. Each folder is held open without FILE_SHARE_DELETE, so that it
// cannot be renamed, removed or swapped for another while the program works in it.
#include "text/folder_handle.h"

#include <windows.h>

#include "text/cp932.h"
#include "text/file_system.h"

namespace orvane {
namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Value(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

std::wstring Wide(const Bytes& path) { return PathFromBytes(path).native(); }

std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

bool IsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE;
}

EntryStatus EntryFrom(HANDLE file) {
  EntryStatus status;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    status.type = EntryType::Special;
    return status;
  }
  if (!::GetFileInformationByHandle(file, &info)) {
    status.type = EntryType::Unknown;
    return status;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    status.type = EntryType::Link;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.type = EntryType::Folder;
  } else {
    status.type = EntryType::Regular;
  }
  status.stamp.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  status.stamp.modified = static_cast<std::int64_t>(
      Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  status.stamp.volume = info.dwVolumeSerialNumber;
  status.stamp.identity = Join(info.nFileIndexHigh, info.nFileIndexLow);
  status.links = info.nNumberOfLinks;
  return status;
}

HANDLE OpenNoFollow(const std::wstring& path, DWORD access, DWORD share) {
  return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

EntryStatus StatusAt(const std::wstring& path) {
  const HANDLE file = OpenNoFollow(path, FILE_READ_ATTRIBUTES, kShareAll);
  if (file == INVALID_HANDLE_VALUE) {
    EntryStatus status;
    status.type = IsMissingError(::GetLastError()) ? EntryType::Missing : EntryType::Unknown;
    return status;
  }
  const EntryStatus status = EntryFrom(file);
  ::CloseHandle(file);
  return status;
}

// Opens a folder for listing, held against renames and removal; a reparse point is refused.
HandleStatus OpenFolder(const std::wstring& path, bool followLast, HANDLE& out) {
  const HANDLE folder = ::CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (followLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (IsMissingError(error)) return HandleStatus::Missing;
    return HandleStatus::Failed;
  }
  const EntryStatus status = EntryFrom(folder);
  if (status.type != EntryType::Folder) {
    ::CloseHandle(folder);
    return status.type == EntryType::Unknown ? HandleStatus::Failed : HandleStatus::NotFolder;
  }
  out = folder;
  return HandleStatus::Opened;
}

}  // namespace

EntryStatus EntryStatusOf(const Bytes& path) { return StatusAt(Wide(path)); }

FolderHandle::~FolderHandle() { Close(); }

FolderHandle::FolderHandle(FolderHandle&& other) noexcept { *this = std::move(other); }

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    path_ = std::move(other.path_);
    other.handle_ = -1;
  }
  return *this;
}

bool FolderHandle::IsOpen() const { return handle_ != -1; }

void FolderHandle::Close() {
  if (handle_ != -1) ::CloseHandle(Handle(handle_));
  handle_ = -1;
}

HandleStatus FolderHandle::Open(const Bytes& path) {
  Close();
  HANDLE folder = INVALID_HANDLE_VALUE;
  const HandleStatus status = OpenFolder(Wide(path), true, folder);
  if (status != HandleStatus::Opened) return status;
  handle_ = Value(folder);
  path_ = WithTrailingSeparator(path);
  return status;
}

HandleStatus FolderHandle::OpenIn(const FolderHandle& parent, const Bytes& name) {
  Close();
  HANDLE folder = INVALID_HANDLE_VALUE;
  const HandleStatus status = OpenFolder(Wide(parent.path_ + name), false, folder);
  if (status != HandleStatus::Opened) return status;
  handle_ = Value(folder);
  path_ = parent.path_ + name + kPathSeparator;
  return status;
}

FileStamp FolderHandle::Identity() const { return EntryFrom(Handle(handle_)).stamp; }

EntryStatus FolderHandle::StatusOf(const Bytes& name) const { return StatusAt(Wide(path_ + name)); }

std::optional<std::vector<Bytes>> FolderHandle::Entries() const {
  // Windows lists a folder by its path, as the file seam does.
  return FolderEntries(path_);
}

MakeStatus FolderHandle::MakeFolder(const Bytes& name) {
  if (::CreateDirectoryW(Wide(path_ + name).c_str(), nullptr)) return MakeStatus::Made;
  return ::GetLastError() == ERROR_ALREADY_EXISTS ? MakeStatus::Exists : MakeStatus::Failed;
}

bool FolderHandle::RemoveFile(const Bytes& name) {
  const std::wstring path = Wide(path_ + name);
  // A link to a folder (or a junction) is a folder entry of its own: removed as such, its
  // target untouched.
  const EntryStatus status = StatusAt(path);
  if (status.type == EntryType::Folder) return false;
  if (::DeleteFileW(path.c_str())) return true;
  return status.type == EntryType::Link && ::RemoveDirectoryW(path.c_str());
}

bool FolderHandle::RemoveFolder(const Bytes& name) {
  const std::wstring path = Wide(path_ + name);
  if (StatusAt(path).type != EntryType::Folder) return false;
  return ::RemoveDirectoryW(path.c_str()) != 0;
}

std::optional<Bytes> FolderHandle::ReadFile(const Bytes& name, std::uint64_t limit,
                                            EntryType* found) const {
  const HANDLE file = OpenNoFollow(Wide(path_ + name), GENERIC_READ, kShareAll);
  if (file == INVALID_HANDLE_VALUE) {
    if (found) *found = StatusOf(name).type;
    return std::nullopt;
  }
  const EntryStatus status = EntryFrom(file);
  if (found) *found = status.type;
  std::optional<Bytes> data;
  if (status.type == EntryType::Regular && status.stamp.size <= limit) {
    Bytes bytes(static_cast<std::size_t>(status.stamp.size), '\0');
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
      DWORD got = 0;
      ok = ::ReadFile(file, bytes.data() + done, want, &got, nullptr) && got > 0;
      done += got;
    }
    if (ok) data = std::move(bytes);
  }
  ::CloseHandle(file);
  return data;
}

std::optional<Bytes> FolderHandle::ReadFileIn(const Bytes& folder, const Bytes& name,
                                              std::uint64_t limit, HandleStatus& opened,
                                              EntryType& found) const {
  FolderHandle inner;
  opened = inner.OpenIn(*this, folder);
  found = EntryType::Missing;
  if (opened != HandleStatus::Opened) return std::nullopt;
  return inner.ReadFile(name, limit, &found);
}

bool FolderHandle::WriteNewFile(const Bytes& name, std::string_view data) {
  const std::wstring path = Wide(path_ + name);
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  while (ok && !data.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 30));
    DWORD wrote = 0;
    ok = ::WriteFile(file, data.data(), want, &wrote, nullptr) && wrote > 0;
    data.remove_prefix(wrote);
  }
  ok = ok && ::FlushFileBuffers(file);
  ok = ::CloseHandle(file) && ok;
  if (!ok) ::DeleteFileW(path.c_str());
  return ok;
}

bool FolderHandle::LinkHere(const Bytes& existing, const Bytes& name, const EntryStatus* looked) {
  const std::wstring from = Wide(existing);
  const EntryStatus before = looked ? *looked : StatusAt(from);
  if (before.type != EntryType::Regular || before.links != 1) return false;
  const std::wstring link = Wide(path_ + name);
  if (!::CreateHardLinkW(link.c_str(), from.c_str(), nullptr)) return false;
  const EntryStatus after = StatusAt(link);
  if (after.type != EntryType::Regular || after.stamp.volume != before.stamp.volume ||
      after.stamp.identity != before.stamp.identity || after.links != 2) {
    ::DeleteFileW(link.c_str());
    return false;
  }
  return true;
}

bool FolderHandle::RenameTo(const Bytes& from, const FolderHandle& to, const Bytes& name) {
  return ::MoveFileExW(Wide(path_ + from).c_str(), Wide(to.path_ + name).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool FolderHandle::Sync() const { return true; }

}  // namespace orvane
