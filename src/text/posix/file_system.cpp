// The file-system seam on POSIX systems.
#include "text/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <thread>

#include "text/cp932.h"

namespace orvane {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// A path for the calls of the system, which take only its string.
std::string Native(const Bytes& path) { return NativePathFromBytes(path); }

FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISDIR(mode)) return FileType::Folder;
  return FileType::Special;
}

FileStatus StatusFrom(const struct stat& st) {
  FileStatus status;
  status.type = TypeOf(st.st_mode);
  status.stamp.size = static_cast<std::uint64_t>(st.st_size);
  status.stamp.modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  status.stamp.volume = static_cast<std::uint64_t>(st.st_dev);
  status.stamp.identity = static_cast<std::uint64_t>(st.st_ino);
  status.writable = (st.st_mode & 0222) != 0;
  status.mode = st.st_mode;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  return status;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The folder a path names its entry in: a trailing separator is not a part of its own.
std::filesystem::path FolderOf(const Bytes& path) {
  std::filesystem::path native = PathFromBytes(path);
  if (!native.has_filename()) native = native.parent_path();
  native = native.parent_path();
  return native.empty() ? std::filesystem::path(".") : native;
}

// The owner and group for something root makes in folder: the folder's, unless root's own.
std::optional<struct stat> OwnerToAdopt(const std::filesystem::path& folder) {
  struct stat st {};
  if (::geteuid() != 0 || ::stat(folder.c_str(), &st) != 0 || st.st_uid == 0) return std::nullopt;
  return st;
}

// Gives the new file every extended attribute of the file it replaces: on Linux its POSIX ACLs
// (system.posix_acl_access, system.posix_acl_default) among them, and the user's own (user.*).
// One the kernel refuses to set in the security.* space (a security module's label, which it sets
// itself, or file capabilities, which take a privilege) is left out; any other refusal fails.
bool CopyAttributes(int fd, const Bytes& from) {
  const std::string native = Native(from);
  for (;;) {
    const ssize_t size = ::listxattr(native.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t listed = ::listxattr(native.c_str(), names.data(), names.size());
    if (listed < 0 && errno == ERANGE) continue;  // an attribute came meanwhile
    if (listed < 0) return false;
    names.resize(static_cast<std::size_t>(listed));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
      const char* name = names.c_str() + at;
      const ssize_t length = ::getxattr(native.c_str(), name, nullptr, 0);
      std::string value(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
      const ssize_t got =
          length < 0 ? -1 : ::getxattr(native.c_str(), name, value.data(), value.size());
      if (got < 0) {
        if (errno == ENODATA) continue;  // gone meanwhile
        return false;
      }
      const bool set = ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) == 0;
      if (!set && !std::string_view(name).starts_with("security.")) return false;
    }
    return true;
  }
}

// Gives the new file the mode, and as root the owner and group, of the file it replaces; others
// keep at least its group where they belong to it. A file that replaces none keeps the mode it was
// made with and, as root, takes its folder's owner. made: the new file as its fstat found it; an
// owner, group or mode it has already is not given again.
bool TakeOver(int fd, const FileStatus& existing, const struct stat& old, const struct stat& made,
              const Bytes& target) {
  if (existing.type != FileType::Regular) {
    const auto owner = OwnerToAdopt(FolderOf(target));
    return !owner || (owner->st_uid == made.st_uid && owner->st_gid == made.st_gid) ||
           ::fchown(fd, owner->st_uid, owner->st_gid) == 0;
  }
  const bool root = ::geteuid() == 0;
  // Not root: the group is kept where the process belongs to it, else the new file has the
  // process's own, as any new file would.
  const bool same = made.st_gid == old.st_gid && (!root || made.st_uid == old.st_uid);
  const bool given =
      same || ::fchown(fd, root ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) == 0;
  if (root && !given) return false;
  // After fchown, which clears the set-id bits (the new file was made without them, so that one
  // not made changes none); the attributes last, as an ACL set by them is the old file's whole,
  // mode bits and mask included.
  const bool moded =
      (made.st_mode & 07777) == (old.st_mode & 07777) || ::fchmod(fd, old.st_mode & 07777) == 0;
  return moded && CopyAttributes(fd, target);
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

int OpenFolder(const Bytes& folder) {
  return ::open(Native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

namespace {

// StatusOf what st found at native.
FileStatus StatusWithAccess(const struct stat& st, const std::string& native) {
  FileStatus status = StatusFrom(st);
  // The write bits alone would let a user replace another user's file that it may not write,
  // in a folder it may write in, and so take the file over.
  status.writable = status.writable && ::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) == 0;
  return status;
}

// StatusOf where a look at it failed with errno.
FileStatus StatusOfFailedLook() {
  FileStatus status;
  status.type = (errno == ENOENT || errno == ENOTDIR) ? FileType::Missing : FileType::Unknown;
  return status;
}

}  // namespace

FileStatus StatusOf(const Bytes& path) {
  struct stat st {};
  const std::string native = Native(path);
  if (::stat(native.c_str(), &st) == 0) return StatusWithAccess(st, native);
  return StatusOfFailedLook();
}

// What lstat finds at a path that is no link is what stat would.
std::optional<Bytes> FinalPathAndStatus(const Bytes& path, FileStatus& status) {
  struct stat st {};
  const std::string native = Native(path);
  if (::lstat(native.c_str(), &st) != 0) {
    status = StatusOfFailedLook();
    return path;
  }
  if (!S_ISLNK(st.st_mode)) {
    status = StatusWithAccess(st, native);
    return path;
  }
  auto final = FinalPath(path);
  if (final) status = StatusOf(*final);
  return final;
}

FileStatus StampOf(const Bytes& path) {
  struct stat st {};
  if (::stat(Native(path).c_str(), &st) == 0) return StatusFrom(st);
  return StatusOfFailedLook();
}

std::optional<Bytes> FinalPath(const Bytes& path) {
  // Most paths are no link: their path is made only when one is followed.
  struct stat first {};
  if (::lstat(Native(path).c_str(), &first) != 0 || !S_ISLNK(first.st_mode)) return path;
  std::filesystem::path current = PathFromBytes(path);
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (hops > 0 && (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)))
      return BytesFromPath(current);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) == sizeof target) return std::nullopt;
    const std::filesystem::path next(std::string(target, static_cast<std::size_t>(n)));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return std::nullopt;
}

namespace {

bool IsWithin(const std::filesystem::path& folder, const std::filesystem::path& path) {
  auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end() || (std::next(end) == folder.end() && end->empty());
}

}  // namespace

std::optional<Bytes> LinkToAnotherOwner(const Bytes& base, const Bytes& path) {
  if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0) return std::nullopt;
  std::error_code error;
  // Where base really is matters only once a link is found: most paths have none, and finding
  // it takes a look at every folder on the way up.
  std::optional<std::filesystem::path> realBase;
  Bytes current = base;
  std::string_view rest = std::string_view(path).substr(base.size());
  while (!rest.empty()) {
    const std::size_t end = rest.find(kPathSeparator);
    current += rest.substr(0, end);
    rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
    const std::string native = Native(current);
    struct stat link {};
    if (::lstat(native.c_str(), &link) != 0) return std::nullopt;  // nothing further to follow
    if (S_ISLNK(link.st_mode)) {
      if (!realBase) {
        realBase = std::filesystem::weakly_canonical(PathFromBytes(base), error);
        if (error) return std::nullopt;
      }
      const auto final = FinalPath(current);
      if (!final) return current;
      const std::filesystem::path target = PathFromBytes(*final);
      const std::filesystem::path realTarget = std::filesystem::weakly_canonical(target, error);
      if (error || !IsWithin(*realBase, realTarget)) {
        struct stat owner {};
        const bool known =
            ::stat(native.c_str(), &owner) == 0 || ::stat(FolderOf(*final).c_str(), &owner) == 0;
        if (!known || owner.st_uid != link.st_uid) return current;
      }
    }
    if (!rest.empty()) current += kPathSeparator;
  }
  return std::nullopt;
}

bool AdoptFolderOwner(const Bytes& path) {
  const auto owner = OwnerToAdopt(FolderOf(path));
  return !owner || ::lchown(Native(path).c_str(), owner->st_uid, owner->st_gid) == 0;
}

std::optional<std::vector<Bytes>> FolderEntries(const Bytes& folder) {
  DIR* dir = ::opendir(Native(folder).c_str());
  if (!dir) return std::nullopt;
  std::vector<Bytes> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto bytes = BytesFromNativeName(name)) names.push_back(std::move(*bytes));
  }
  ::closedir(dir);
  return names;
}

bool RemoveFile(const Bytes& path) { return ::unlink(Native(path).c_str()) == 0; }

bool LinkFile(const Bytes& existing, const Bytes& link) {
  struct stat st {};
  if (::stat(Native(existing).c_str(), &st) != 0 || st.st_nlink > 1) return false;
  return ::linkat(AT_FDCWD, Native(existing).c_str(), AT_FDCWD, Native(link).c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
}

bool SyncFolder(const Bytes& folder) {
  const int fd = OpenFolder(folder.empty() ? Bytes(".") : folder);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) ::close(Fd(handle_));
}

OpenStatus ReadOnlyFile::Open(const Bytes& path) {
  const int fd = ::open(Native(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return OpenStatus::Missing;
    // A FIFO with no writer opens at once with O_NONBLOCK; ENXIO is a socket or a device gone.
    if (errno == ENXIO) return OpenStatus::NotRegular;
    return OpenStatus::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return OpenStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? OpenStatus::Folder : OpenStatus::NotRegular;
  }
  handle_ = fd;
  status_ = StatusFrom(st);
  return OpenStatus::Opened;
}

long long ReadOnlyFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(Fd(handle_), static_cast<char*>(buffer) + done, size - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

long long ReadOnlyFile::ReadOnce(void* buffer, std::size_t size, std::uint64_t offset) const {
  for (;;) {
    const ssize_t n = ::pread(Fd(handle_), buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<long long>(n);
    if (errno != EINTR) return -1;
  }
}

// 0666 for a new file: the kernel takes the umask off, as for any new file. For one that replaces
// a file, no more than that file's permission bits from the start; TakeOver then gives them all.
bool ReplacementFile::MakeNew(const Bytes& path, const FileStatus& existing, bool& taken) {
  // The target's mode and owner as the look that found it gave them, else from a look now.
  struct stat old {};
  old.st_mode = existing.mode;
  old.st_uid = existing.owner;
  old.st_gid = existing.group;
  if (existing.type == FileType::Regular && existing.mode == 0 &&
      ::stat(Native(target_).c_str(), &old) != 0)
    return false;
  const mode_t mode = existing.type == FileType::Regular ? (old.st_mode & 0777) : 0666;
  const int fd = ::open(Native(path).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    taken = errno == EEXIST;
    diskFull_ = IsDiskFull(errno);
    return false;
  }
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  created_ = StatusFrom(st).stamp;
  return TakeOver(fd, existing, old, st, target_);
}

bool ReplacementFile::Write(std::string_view data) {
  const bool written = WriteAll(Fd(handle_), data);
  diskFull_ = diskFull_ || (!written && IsDiskFull(errno));
  return written;
}

void ReplacementFile::StartFlush() {
  if (handle_ == -1) return;
  const int fd = Fd(handle_);
#ifdef SYNC_FILE_RANGE_WRITE
  // Its errors are those the fsync in Flush reports.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  if (holdOpen_) return;
  // Root opens any file again; others only one whose mode (that of the file it replaces) lets
  // its owner read or write it, and keep the descriptor of any other.
  struct stat st {};
  if (::geteuid() != 0 && (::fstat(fd, &st) != 0 || (st.st_mode & 0600) == 0)) return;
  if (::close(fd) != 0) {
    lateError_ = true;
    diskFull_ = diskFull_ || IsDiskFull(errno);
  }
  handle_ = -1;
}

// fsync rather than fdatasync: for a new file both must write its inode (its size and blocks are
// new), so fdatasync would save nothing, and fsync also makes its owner and mode durable with the
// bytes. After StartFlush the file is opened again by its name: a descriptor of any kind flushes
// it. Nothing here touches the process's state, so that several files may be flushed at once.
bool ReplacementFile::Flush() {
  // Another program may have put a file of its own under the name meanwhile; the rename goes by
  // the name. (A descriptor kept because the file could not be opened again is not looked at.)
  const auto isMade = [this](bool looked, const struct stat& st) {
    const FileStamp found = looked ? StatusFrom(st).stamp : FileStamp{};
    return found.volume == created_.volume && found.identity == created_.identity;
  };
  struct stat st {};
  if (handle_ == -1) {
    const std::string native = Native(tempPath_);
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(native.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(native.c_str(), O_WRONLY | kFlags);
    if (fd < 0) return false;
    handle_ = fd;
    if (!isMade(::fstat(fd, &st) == 0, st)) return false;
  } else if (holdOpen_) {
    if (!isMade(::lstat(Native(tempPath_).c_str(), &st) == 0, st)) return false;
  }
  if (lateError_) return false;
  const bool flushed = ::fsync(Fd(handle_)) == 0;
  diskFull_ = diskFull_ || (!flushed && IsDiskFull(errno));
  return flushed;
}

bool ReplacementFile::Close() {
  const int fd = Fd(handle_);
  handle_ = -1;
  const bool closed = ::close(fd) == 0;
  diskFull_ = diskFull_ || (!closed && IsDiskFull(errno));
  return closed && !lateError_;
}

bool ReplacementFile::RenameOverTarget() const {
  return ::rename(Native(tempPath_).c_str(), Native(target_).c_str()) == 0;
}

void ReplacementFile::CloseHandle() {
  ::close(Fd(handle_));
  handle_ = -1;
}

FolderLock::~FolderLock() {
  if (handle_ != -1) ::close(Fd(handle_));  // closing releases the flock
}

LockStatus FolderLock::Take(const Bytes& folder, std::chrono::milliseconds wait) {
  const int fd = OpenFolder(folder);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? LockStatus::Missing : LockStatus::Failed;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      handle_ = fd;
      return LockStatus::Taken;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return LockStatus::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  return LockStatus::Failed;
}

}  // namespace orvane
