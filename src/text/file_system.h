#pragma once
// Every call the core makes to the file system, behind one interface with one implementation per
// system: posix/file_system.cpp (Linux and the other POSIX systems) and windows/file_system.cpp.
// What differs between them stays inside those files; everything above this header is the same
// source for both.
//
// Paths are CP932 bytes, as the program builds them from its settings; the implementation turns
// them into native paths with PathFromBytes. No function throws: each reports failure in its
// result and leaves the messages to its callers, which name the path the user knows.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/bytes.h"

namespace orvane {

enum class FileType {
  Missing,  // nothing there, or a folder on the way is missing
  Regular,
  Folder,
  Special,  // a FIFO, device, socket or anything else that is neither file nor folder
  Unknown,  // something is there but could not be examined (no permission to look)
};

// What tells one version of a file from another: another program that replaces or rewrites the
// file changes at least one of these. POSIX: st_size, st_mtim in nanoseconds, st_dev, st_ino.
// Windows: file size, last-write time in 100-ns units, volume serial number, file index.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::uint64_t volume = 0;
  std::uint64_t identity = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct FileStatus {
  FileType type = FileType::Missing;
  FileStamp stamp;  // meaningful for a regular file
  // POSIX: any of the write bits 0222 set, and (StatusOf) the process may write the file;
  // Windows: not read-only.
  bool writable = false;
  // POSIX: st_mode, st_uid and st_gid from the same look, which a file that replaces this one
  // takes over (ReplacementFile::Create); a mode of 0 where they are not known. Windows: 0.
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

// The status of what is at path, links followed. Never blocks on a FIFO or device.
FileStatus StatusOf(const Bytes& path);
// Only its type, as StatusOf gives it, for a caller that needs no more: one look, without the
// check of whether the process may write it.
FileType TypeOf(const Bytes& path);
// Its type and stamp, as StatusOf gives them, for a caller that compares stamps: POSIX one look,
// without the check of whether the process may write it (writable says only the write bits).
FileStatus StampOf(const Bytes& path);

// The path a symbolic link at path finally names (a chain of links followed; a relative link read
// against the folder of the link), or path itself when it is no link. Nothing when a link cannot
// be read, the chain is longer than 40 links, or the target's name has no CP932 form. The target
// need not exist. Windows: NTFS symbolic links likewise; other reparse points count as no link.
std::optional<Bytes> FinalPath(const Bytes& path);
// FinalPath(path), and into status StatusOf what it gives: POSIX one look less for a path that is
// no link, as most are.
std::optional<Bytes> FinalPathAndStatus(const Bytes& path, FileStatus& status);

// The first symbolic link on the way from base (a folder, itself not looked at) to path, path's
// own name included, that leads out of base to something whose owner is not the link's: for a
// target that does not exist, the folder it would be made in. A link that one user put in a
// folder shared with others must not lead another user's run (root's above all) to read or write
// a file outside that the link's owner could not (the rule the kernel applies to links in sticky
// folders). Nothing when there is none or path is not below base. Windows: nothing (making a
// link there takes a privilege of its own).
std::optional<Bytes> LinkToAnotherOwner(const Bytes& base, const Bytes& path);

// When the process runs as root, gives what is at path (a file or folder it has just made) the
// owner and group of the folder it is in, unless that folder is root's: a run by root in a user's
// data folder leaves nothing there that the user cannot replace or remove afterwards. True when
// done or when there is nothing to do. Windows: nothing to do.
bool AdoptFolderOwner(const Bytes& path);

// The names in a folder (no "." or ".."), in no particular order; names without a CP932 form are
// left out, as the program could not name them anyway. Nothing when the folder cannot be read.
std::optional<std::vector<Bytes>> FolderEntries(const Bytes& folder);

// Removes a file (not a folder). False when it could not be removed or was not there.
bool RemoveFile(const Bytes& path);

// Gives the regular file at existing a second name, link, on the same file (a hard link): both
// names then share one content, and replacing either by a rename leaves the other as it was.
// False when it cannot be made: link already there, another volume, or a file system without
// hard links (FAT) or that refuses them; the caller then copies instead. Also false for a file
// that has a name besides existing already: a program may write into it in place through that
// name after existing has been replaced, which would change link too. POSIX: link();
// Windows: CreateHardLinkW.
bool LinkFile(const Bytes& existing, const Bytes& link);

// Makes a folder (not the folders on the way to it), which takes the owner of the folder it is in
// as AdoptFolderOwner says. False when it could not be made or something is already there. The
// data folders are never made; the program's own history folder is.
bool MakeFolder(const Bytes& path);

// Removes an empty folder. False when it could not be removed or was not there.
bool RemoveFolder(const Bytes& path);

// The path as a full one, read against the current folder when it is relative, with "." and ".."
// parts resolved by name (links are not followed). Nothing when it has no CP932 form.
std::optional<Bytes> FullPath(const Bytes& path);

// Whether the path is a full one (on Windows with its drive or server).
bool IsFullPath(const Bytes& path);

// Makes the renames and removals done in a folder durable; an empty folder is the current one.
// POSIX: fsync of the folder. Windows: nothing to do (ReplaceWithRename writes through), true.
bool SyncFolder(const Bytes& folder);

enum class OpenStatus { Opened, Missing, Folder, NotRegular, Failed };

// A file open for reading. Opening never blocks (POSIX: O_NONBLOCK, then fstat on the open
// descriptor, so a FIFO or device found there is refused before anything is read) and accepts
// only a regular file, links followed: a folder gives Folder, anything else not a regular file
// NotRegular.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  OpenStatus Open(const Bytes& path);
  bool IsOpen() const { return handle_ != kNoHandle; }
  // The status of the file as it was opened (the open handle's, not the path's).
  const FileStatus& Status() const { return status_; }

  // Up to size bytes from offset; fewer only at the end of the file. -1 on a read error.
  long long ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const;
  // Up to size bytes from offset in one read of the system (POSIX: pread; Windows: ReadFile):
  // fewer at the end of the file, but a file system may also give fewer before it. -1 on a read
  // error.
  long long ReadOnce(void* buffer, std::size_t size, std::uint64_t offset) const;

 private:
  static constexpr std::intptr_t kNoHandle = -1;  // POSIX: a descriptor; Windows: a HANDLE
  std::intptr_t handle_ = kNoHandle;
  FileStatus status_;
};

// A new file that is to replace a target in one rename: made in the target's folder under a name
// of the program's own (TempFileName), written, flushed, then renamed over the target. Until the
// rename the target is untouched; a ReplacementFile destroyed before its rename removes its file.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary file for target, empty, open only to this process, under a new random
  // name (a name already taken is never opened: POSIX O_CREAT | O_EXCL, with O_NOFOLLOW and
  // O_CLOEXEC, Windows CREATE_NEW; its descriptor or handle is never inherited by a program the
  // process starts). When existing is a regular file, the new one gets its permission bits and,
  // where the process may give files away (POSIX: running as root), its owner and group, and
  // (POSIX) its extended attributes, ACLs included, so that replacing changes none of them; a
  // failure of any then fails Create. (POSIX, not root: the group where the process belongs to
  // it, else its own. An attribute of security.* that the kernel refuses to set, a security
  // module's label or file capabilities, is left out.) Otherwise it gets the system's default for
  // a new file (POSIX: 0666 less the umask, which the kernel applies; the process's umask is never
  // changed; as root, the owner and group of its folder as AdoptFolderOwner says). Windows: the
  // new file has the folder's inherited security until ReplaceWithRename gives it the target's,
  // and the read-only attribute is never set (a read-only target is refused before this).
  bool Create(const Bytes& target, const FileStatus& existing);
  bool Write(std::string_view data);
  // Starts writing the written bytes to the disk and returns without waiting for them; nothing is
  // written after it. POSIX: sync_file_range with SYNC_FILE_RANGE_WRITE where the system has it,
  // then the descriptor is closed until Flush, so that a commit of thousands of files holds none
  // per file (kept where the file's mode would not let it be opened again, and after HoldOpen).
  // Windows: nothing (FlushFileBuffers has no such half; the handle stays open). Only a head start:
  // Flush, which must follow, waits and reports every error, this one's included. Started for many
  // files before the first Flush, it lets the disk take them together.
  void StartFlush();
  // Keeps the descriptor from StartFlush to Flush (POSIX), which then looks only whether the name
  // is still on the file made: for the first files of a batch, where a few held open cost nothing
  // and each saves opening it again. Windows holds every file open anyway.
  void HoldOpen() { holdOpen_ = true; }
  // Forces the written bytes to the disk, with the file's size, owner and mode (POSIX: fsync, on
  // the file opened again by its name after StartFlush, refused when a file of another identity
  // is found there then; Windows: FlushFileBuffers).
  bool Flush();
  // Closes the file; a close that reports a late write error fails.
  bool Close();
  // Renames the closed file over the target in one step (POSIX: rename; Windows: ReplaceFileW
  // where the target exists, which gives the new file the target's attributes, security and
  // streams, else MoveFileExW with MOVEFILE_WRITE_THROUGH). Either the old target or the new file
  // is then at the target's name, never neither nor a mixture.
  bool ReplaceWithRename();
  // Removes the file, open or closed, unless it has been renamed.
  void Discard();

  const Bytes& Target() const { return target_; }
  const Bytes& TempPath() const { return tempPath_; }
  // A call since Create failed for want of room (POSIX: ENOSPC or EDQUOT; Windows:
  // ERROR_DISK_FULL or ERROR_HANDLE_DISK_FULL), so that the message can say the disk is full.
  bool DiskFull() const { return diskFull_; }

 private:
  // What differs between the systems; the names, the attempts and the bookkeeping of the renamed
  // and discarded files are shared (file_system.cpp). MakeNew makes the file at path, new, and on
  // success leaves it open in handle_; false, with taken set, when a file is already there.
  bool MakeNew(const Bytes& path, const FileStatus& existing, bool& taken);
  bool RenameOverTarget() const;
  void CloseHandle();

  Bytes target_;
  Bytes tempPath_;
  std::intptr_t handle_ = -1;
  bool renamed_ = false;
  FileStamp created_;       // the volume and identity of the temporary file, to know it again
  bool lateError_ = false;  // a close in StartFlush reported a write error
  bool holdOpen_ = false;
  bool diskFull_ = false;
};

enum class LockStatus { Taken, Busy, Missing, Failed };

// An exclusive lock on a folder, held by this process until the object is destroyed, against
// every other run of the program on the same folder. POSIX: flock on the folder itself, so that
// nothing is created in it; Windows: LockFileEx on a file Orvane.lock made in the folder and left
// there. The lock goes with the process: a killed run holds nothing.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock, waiting up to wait while another process holds it: Busy when it is still held
  // then, Missing when there is no such folder, Failed when it cannot be locked at all.
  LockStatus Take(const Bytes& folder, std::chrono::milliseconds wait);

 private:
  std::intptr_t handle_ = -1;
};

// The name part of a temporary file for the target named targetName: "~orvane-" + targetName +
// "-" + six random letters or digits + ".tmp". It never begins with the letters of a data file's
// name nor ends with its extension, so the data program never reads it.
inline constexpr std::string_view kTempPrefix = "~orvane-";
inline constexpr std::string_view kTempSuffix = ".tmp";
inline constexpr std::size_t kTempRandomBytes = 6;

// The name of the target whose temporary file entryName is: of the form above, or of the form
// earlier versions used (targetName + ".orvane-" + six characters). Nothing for any other name.
std::optional<Bytes> TargetOfTempFile(std::string_view entryName);

}  // namespace orvane
