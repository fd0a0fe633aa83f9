// Folders held open on POSIX systems: every name is reached with the *at calls on the folder's
// descriptor, and O_NOFOLLOW / AT_SYMLINK_NOFOLLOW keep a link from being followed.
#include "text/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/openat2.h>
#endif

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "text/cp932.h"

namespace orvane {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

std::string Native(const Bytes& name) { return NativePathFromBytes(name); }

EntryStatus EntryFrom(const struct stat& st) {
  EntryStatus status;
  if (S_ISREG(st.st_mode)) {
    status.type = EntryType::Regular;
  } else if (S_ISDIR(st.st_mode)) {
    status.type = EntryType::Folder;
  } else if (S_ISLNK(st.st_mode)) {
    status.type = EntryType::Link;
  } else {
    status.type = EntryType::Special;
  }
  status.stamp.size = static_cast<std::uint64_t>(st.st_size);
  status.stamp.modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  status.stamp.volume = static_cast<std::uint64_t>(st.st_dev);
  status.stamp.identity = static_cast<std::uint64_t>(st.st_ino);
  status.links = static_cast<std::uint64_t>(st.st_nlink);
  return status;
}

EntryStatus Failure(int error) {
  EntryStatus status;
  status.type = (error == ENOENT || error == ENOTDIR) ? EntryType::Missing : EntryType::Unknown;
  return status;
}

HandleStatus OpenFailure(int error) {
  if (error == ENOENT) return HandleStatus::Missing;
  if (error == ENOTDIR || error == ELOOP) return HandleStatus::NotFolder;
  return HandleStatus::Failed;
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

EntryStatus EntryStatusOf(const Bytes& path) {
  struct stat st {};
  if (::lstat(Native(path).c_str(), &st) != 0) return Failure(errno);
  return EntryFrom(st);
}

FolderHandle::~FolderHandle() { Close(); }

FolderHandle::FolderHandle(FolderHandle&& other) noexcept { *this = std::move(other); }

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    path_ = std::move(other.path_);
    giveAway_ = other.giveAway_;
    owner_ = other.owner_;
    group_ = other.group_;
    other.handle_ = -1;
  }
  return *this;
}

bool FolderHandle::IsOpen() const { return handle_ != -1; }

void FolderHandle::Close() {
  if (handle_ != -1) ::close(Fd(handle_));
  handle_ = -1;
}

HandleStatus FolderHandle::Open(const Bytes& path) {
  Close();
  const int fd = ::open(Native(path).c_str(), kFolderFlags);
  if (fd < 0) return OpenFailure(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return HandleStatus::Failed;
  }
  handle_ = fd;
  path_ = WithTrailingSeparator(path);
  giveAway_ = ::geteuid() == 0 && st.st_uid != 0;
  owner_ = st.st_uid;
  group_ = st.st_gid;
  return HandleStatus::Opened;
}

HandleStatus FolderHandle::OpenIn(const FolderHandle& parent, const Bytes& name) {
  Close();
  const int fd = ::openat(Fd(parent.handle_), Native(name).c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) return OpenFailure(errno);
  handle_ = fd;
  path_ = parent.path_ + name + kPathSeparator;
  giveAway_ = parent.giveAway_;
  owner_ = parent.owner_;
  group_ = parent.group_;
  return HandleStatus::Opened;
}

FileStamp FolderHandle::Identity() const {
  struct stat st {};
  if (::fstat(Fd(handle_), &st) != 0) return {};
  return EntryFrom(st).stamp;
}

EntryStatus FolderHandle::StatusOf(const Bytes& name) const {
  struct stat st {};
  if (::fstatat(Fd(handle_), Native(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Failure(errno);
  return EntryFrom(st);
}

std::optional<std::vector<Bytes>> FolderHandle::Entries() const {
  // A descriptor of its own: reading moves its position.
  const int fd = ::openat(Fd(handle_), ".", kFolderFlags);
  if (fd < 0) return std::nullopt;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 30))
  // The entries read straight from the descriptor, without the look and the flag calls with
  // which fdopendir sets up a stream of its own: a pruned import's folders are each listed once.
  std::vector<Bytes> names;
  alignas(struct dirent64) char buffer[16384];
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      unsigned short length = 0;
      std::memcpy(&length, buffer + at + offsetof(struct dirent64, d_reclen), sizeof length);
      const std::string_view name(buffer + at + offsetof(struct dirent64, d_name));
      at += length;
      if (name == "." || name == "..") continue;
      if (auto bytes = BytesFromNativeName(name)) names.push_back(std::move(*bytes));
    }
  }
  ::close(fd);
  return names;
#else
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<Bytes> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto bytes = BytesFromNativeName(name)) names.push_back(std::move(*bytes));
  }
  const bool failed = errno != 0;
  ::closedir(dir);
  if (failed) return std::nullopt;
  return names;
#endif
}

MakeStatus FolderHandle::MakeFolder(const Bytes& name) {
  if (::mkdirat(Fd(handle_), Native(name).c_str(), 0777) != 0)
    return errno == EEXIST ? MakeStatus::Exists : MakeStatus::Failed;
  if (giveAway_ &&
      ::fchownat(Fd(handle_), Native(name).c_str(), owner_, group_, AT_SYMLINK_NOFOLLOW) != 0) {
    ::unlinkat(Fd(handle_), Native(name).c_str(), AT_REMOVEDIR);
    return MakeStatus::Failed;
  }
  return MakeStatus::Made;
}

bool FolderHandle::RemoveFile(const Bytes& name) {
  const std::string native = Native(name);
#if !defined(__linux__)
  // Linux never unlinks a folder by this call (EISDIR); elsewhere a privileged process may be let
  // to, which would leave what is in it nowhere.
  struct stat st {};
  if (::fstatat(Fd(handle_), native.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    return false;
#endif
  return ::unlinkat(Fd(handle_), native.c_str(), 0) == 0;
}

bool FolderHandle::RemoveFolder(const Bytes& name) {
  return ::unlinkat(Fd(handle_), Native(name).c_str(), AT_REMOVEDIR) == 0;
}

namespace {

// The regular file open as fd read whole, up to limit bytes, as FolderHandle::ReadFile; found
// says what fd is. Closes fd.
std::optional<Bytes> ReadOpened(int fd, std::uint64_t limit, EntryType* found) {
  struct stat st {};
  Bytes data;
  const bool examined = ::fstat(fd, &st) == 0;
  if (found) *found = examined ? EntryFrom(st).type : EntryType::Unknown;
  bool ok = examined && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= limit;
  if (ok) {
    // One byte more than the size: a read that comes back short at the size has found the end,
    // so that a file read whole takes one read. A file that grew meanwhile is read no further
    // than its size when opened, and then refused.
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t done = 0;
    while (ok) {
      const std::size_t asked = data.size() - done;
      const ssize_t n = ::read(fd, data.data() + done, asked);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
      if (done == data.size()) ok = false;
      if (static_cast<std::size_t>(n) < asked && done + 1 == data.size()) break;
    }
    ok = ok && done + 1 == data.size();
    data.resize(done);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return data;
}

constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

std::optional<Bytes> FolderHandle::ReadFile(const Bytes& name, std::uint64_t limit,
                                            EntryType* found) const {
  const int fd = ::openat(Fd(handle_), Native(name).c_str(), kReadFlags);
  if (fd < 0) {
    // Nothing there, a link (ELOOP), or something that cannot be opened: what it is comes from a
    // look at the name, only on this rare way.
    if (found) *found = errno == ENOENT ? EntryType::Missing : StatusOf(name).type;
    return std::nullopt;
  }
  return ReadOpened(fd, limit, found);
}

std::optional<Bytes> FolderHandle::ReadFileIn(const Bytes& folder, const Bytes& name,
                                              std::uint64_t limit, HandleStatus& opened,
                                              EntryType& found) const {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  // One open for both names, no link followed on the way nor at the end, and nothing outside
  // this folder reached. Any failure (a link, nothing there, a kernel without openat2) is told
  // apart the long way below.
  open_how how{};
  how.flags = static_cast<std::uint64_t>(kReadFlags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  // One name to convert: no byte of a CP932 character is '/'.
  const std::string path = Native(folder + "/" + name);
  const long fd = ::syscall(SYS_openat2, Fd(handle_), path.c_str(), &how, sizeof how);
  if (fd >= 0) {
    opened = HandleStatus::Opened;
    return ReadOpened(static_cast<int>(fd), limit, &found);
  }
#endif
  FolderHandle inner;
  opened = inner.OpenIn(*this, folder);
  found = EntryType::Missing;
  if (opened != HandleStatus::Opened) return std::nullopt;
  return inner.ReadFile(name, limit, &found);
}

bool FolderHandle::WriteNewFile(const Bytes& name, std::string_view data) {
  const std::string native = Native(name);
  const int fd = ::openat(Fd(handle_), native.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = !giveAway_ || ::fchown(fd, owner_, group_) == 0;
  while (ok && !data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n > 0) data.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlinkat(Fd(handle_), native.c_str(), 0);
  return ok;
}

bool FolderHandle::LinkHere(const Bytes& existing, const Bytes& name, const EntryStatus* looked) {
  const std::string from = Native(existing);
  const EntryStatus before = looked ? *looked : EntryStatusOf(existing);
  if (before.type != EntryType::Regular || before.links != 1) return false;
  const std::string native = Native(name);
  if (::linkat(AT_FDCWD, from.c_str(), Fd(handle_), native.c_str(), 0) != 0) return false;
  // The file at existing may have been swapped, or given another name, between the look and the
  // link: the new name must be on the very file looked at, with no third name.
  struct stat after {};
  if (::fstatat(Fd(handle_), native.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0 ||
      static_cast<std::uint64_t>(after.st_dev) != before.stamp.volume ||
      static_cast<std::uint64_t>(after.st_ino) != before.stamp.identity || after.st_nlink != 2) {
    ::unlinkat(Fd(handle_), native.c_str(), 0);
    return false;
  }
  return true;
}

bool FolderHandle::RenameTo(const Bytes& from, const FolderHandle& to, const Bytes& name) {
  return ::renameat(Fd(handle_), Native(from).c_str(), Fd(to.handle_), Native(name).c_str()) == 0;
}

bool FolderHandle::Sync() const { return ::fsync(Fd(handle_)) == 0; }

}  // namespace orvane
