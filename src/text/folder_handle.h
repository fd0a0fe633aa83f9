#pragma once
// A folder held open, and the files and folders in it reached by name through it, never through
// a link: for the program's own folders in a data folder that others may write in (the import
// history), where a link put in place of a folder or file must not make the program read, write
// or remove anything elsewhere. One implementation per system, as file_system.h:
// posix/folder_handle.cpp (openat and the other *at calls with O_NOFOLLOW, on the open folder's
// descriptor) and windows/folder_handle.cpp (the folder's path, each name checked for a reparse
// point before it is used, the folders held open without delete sharing so that they cannot be
// renamed or swapped meanwhile).
//
// Names are single CP932 names (no separator). No function throws.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/bytes.h"
#include "text/file_system.h"

namespace orvane {

enum class EntryType {
  Missing,
  Regular,
  Folder,
  Link,     // a symbolic link (Windows: any reparse point), never followed
  Special,  // FIFO, device, socket
  Unknown,  // there but it could not be examined
};

struct EntryStatus {
  EntryType type = EntryType::Missing;
  FileStamp stamp;
  std::uint64_t links = 0;  // the number of names the file has (hard links)
};

// What is at path itself, a link not followed (POSIX lstat).
EntryStatus EntryStatusOf(const Bytes& path);

enum class HandleStatus {
  Opened,
  Missing,    // nothing by that name
  NotFolder,  // a file, a link or anything else that is not a folder
  Failed,     // there, but it cannot be opened (no permission to search it)
};

enum class MakeStatus { Made, Exists, Failed };

class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // Opens the folder at path, which may be reached through links on the way (the user names the
  // data folder), as a folder of its own. When the process runs as root (POSIX) and the folder
  // belongs to another user, everything made through this handle and the handles opened from
  // it belongs to the folder's owner and group, so that the user's next run can use it.
  HandleStatus Open(const Bytes& path);
  // Opens the folder name in parent; a link there is NotFolder, not followed.
  HandleStatus OpenIn(const FolderHandle& parent, const Bytes& name);
  bool IsOpen() const;
  void Close();

  // The path this folder was opened by, with a trailing separator (for messages).
  const Bytes& Path() const { return path_; }
  // The identity (volume and file number) of the open folder itself.
  FileStamp Identity() const;

  EntryStatus StatusOf(const Bytes& name) const;
  // The names in the folder, no "." or ".."; nothing when it cannot be read.
  std::optional<std::vector<Bytes>> Entries() const;

  MakeStatus MakeFolder(const Bytes& name);
  // Removes a file or a link (as a link) by name; RemoveFolder an empty folder. False when
  // nothing was removed: RemoveFile never removes a folder, so that a caller may try it first on a
  // name it has not looked at.
  bool RemoveFile(const Bytes& name);
  bool RemoveFolder(const Bytes& name);

  // Reads the regular file name whole, up to limit bytes. Nothing when there is no regular file
  // (a link is refused), it cannot be read, or it is larger than limit. With found, also what is
  // at name, as StatusOf(name).type would say, without a look of its own before the read: Regular
  // for a regular file, also one that could not be read.
  std::optional<Bytes> ReadFile(const Bytes& name, std::uint64_t limit,
                                EntryType* found = nullptr) const;
  // ReadFile(name, limit, &found) in the folder folder here, opened as OpenIn opens it; opened
  // says how that went (found is Missing unless Opened). Linux: one open of both names where the
  // kernel has openat2, which follows no link on the way either.
  std::optional<Bytes> ReadFileIn(const Bytes& folder, const Bytes& name, std::uint64_t limit,
                                  HandleStatus& opened, EntryType& found) const;

  // Makes a new file name (none may be there: an existing name or link fails) with data in it,
  // flushed to the disk and closed. Its permissions are those of a new file (0666 less the umask
  // on POSIX). False on any failure, after removing what it made.
  bool WriteNewFile(const Bytes& name, std::string_view data);

  // Gives the regular file at existing (a path, whose last part must not be a link) a second
  // name here, only when it has no other name yet: a file with more than one name is shared
  // with something that could still change it. False when not made (the caller copies instead).
  // looked: what a look at existing (EntryStatusOf) found just before, when the caller has one,
  // which is then not looked at again; the new name is checked to be on that very file all the
  // same.
  bool LinkHere(const Bytes& existing, const Bytes& name, const EntryStatus* looked = nullptr);

  // Renames from (a name here) to name in folder to, replacing what is there. False on failure.
  bool RenameTo(const Bytes& from, const FolderHandle& to, const Bytes& name);

  // Makes the folder's names durable (POSIX: fsync of the folder). Windows: true.
  bool Sync() const;

 private:
  std::intptr_t handle_ = -1;
  Bytes path_;
  // POSIX: the owner and group that what is made takes, when it is not the process's own.
  bool giveAway_ = false;
  std::uint32_t owner_ = 0;
  std::uint32_t group_ = 0;
};

}  // namespace orvane
