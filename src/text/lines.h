#pragma once
// Files as lists of lines, read whole and written whole.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "text/bytes.h"
#include "text/file_system.h"
#include "text/large_buffer.h"

namespace orvane {

// Splits file contents into lines: CR LF, a lone CR and a lone LF each end a line, and a final
// line break adds no line. Nothing is trimmed.
Lines SplitLines(std::string_view data);
// The same lines as views into data, for a caller that only reads them while data lives.
std::vector<std::string_view> SplitLineViews(std::string_view data);
// The same lines as where they lie in data, for a caller whose data may move.
struct LineSpan {
  std::size_t offset;
  std::size_t size;
};
// Into room (emptied first), whose capacity a caller that adds lines later may have set.
std::vector<LineSpan> SplitLineSpans(std::string_view data, std::vector<LineSpan> room = {});

// Joins lines for writing: every line, the last included, followed by CR LF.
Bytes JoinLines(const Lines& lines);

// The path arguments are CP932 bytes, as the program builds them; they also go into messages.

// The largest file that is read, input, comment, odds or settings file alike: 1 GiB, far above
// the largest real comment files and a year of any data file end to end (a results file of 10^6
// records is 322 MB). An archive member keeps its own, smaller limit (kMaxMemberSize).
inline constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

// Reading: only a regular file is read (links followed), and opening it never blocks. Besides
// CannotOpenError(path) for a file that cannot be opened or read (a folder included), the readers
// throw NotRegularFileError(path) for a FIFO, device or socket at path and TooLargeError(path) for
// a file larger than kMaxFileSize, both before anything is read.

// A file's bytes with the stamp it had when it was opened.
struct FileContents {
  Bytes data;
  FileStamp stamp;
};

// The contents of the file at path, or nothing when there is none. With checksum, also their
// ContentChecksum, taken piece by piece as they are read, not in a pass of its own.
std::optional<FileContents> ReadFileIfExists(const Bytes& path, Bytes* checksum = nullptr);

// The same into a LargeBuffer (large_buffer.h), for a large file read whole and then only read:
// no zero fill before the read, and on Linux its pages brought in at once.
struct LargeFileContents {
  LargeBuffer data;
  FileStamp stamp;
};
std::optional<LargeFileContents> ReadLargeFileIfExists(const Bytes& path,
                                                       Bytes* checksum = nullptr);

// ContentChecksum of the file at path, with the stamp it had when it was opened, or nothing when
// there is none: read piece by piece, never held whole. Throws as the readers above.
struct FileChecksum {
  Bytes checksum;
  std::uint64_t size = 0;  // of the bytes read, to the end as it was then
  FileStamp stamp;
};
std::optional<FileChecksum> ChecksumFileIfExists(const Bytes& path);

// All bytes of a file. Throws CannotOpenError(path) when it does not exist or cannot be read.
Bytes ReadFileBytes(const Bytes& path);

// All lines of a file. Throws CannotOpenError(path) when it does not exist or cannot be read.
Lines ReadLines(const Bytes& path);

// All lines of a file, or nothing when no file exists there. A file that exists but cannot be
// read throws CannotOpenError(path).
std::optional<Lines> ReadLinesIfExists(const Bytes& path);

bool FileExists(const Bytes& path);

// Writing: a file is replaced, never rewritten in place. The new bytes go to a temporary file in
// the target's folder (ReplacementFile), which is flushed and then renamed over the target, so
// that the target is always either the old file or the new one; after the rename the folder is
// flushed. The replaced file keeps its permission bits and, as root, its owner and group. When
// path is a symbolic link, the file it names is replaced, in that file's folder, and the link
// stays. A folder, FIFO, device or socket at path, or a file without any write bit, is not
// replaced, whoever runs the program. The folder is never created.

// The file a write of path replaces and what is there now. Throws CannotCreateError(path) when
// it may not be replaced (see above) or a link cannot be followed.
struct WriteTarget {
  Bytes path;           // path, or the file its links name
  FileStatus existing;  // Missing or Regular
};
WriteTarget TargetOfWrite(const Bytes& path);

// Writes data to a new temporary file for target, flushed and closed, ready for its rename.
// Throws CannotCreateError(shownPath) on any failure, DiskFullError(shownPath) when it is for want
// of room on the disk; the temporary file is then gone.
void StageReplacement(ReplacementFile& file, const WriteTarget& target, std::string_view data,
                      const Bytes& shownPath);

// Contents made as they are written: the writer hands its blocks, in order, to the sink, so that
// a large file need never be held whole.
using BlockSink = std::function<void(std::string_view block)>;
using ContentsWriter = std::function<void(const BlockSink& put)>;

// StageReplacement for the many files of one commit, flushed together: each file is written and
// its write-back started as it is added, and waited for only when all are written, so that the
// disk takes them all at once rather than one after another. On POSIX no file is held open
// meanwhile (ReplacementFile::StartFlush), so a commit of thousands of files stays within the
// process's limit of open files.
class ReplacementBatch {
 public:
  // Writes data to a new temporary file for target, as StageReplacement, but the file may still be
  // on its way to the disk when this returns; file must stay in place until Finish. Throws
  // CannotCreateError(shownPath) (DiskFullError when the disk is full) when it cannot be written;
  // its temporary file is then gone.
  // Returns the ContentChecksum of data, taken block by block as they are written, while each is
  // still in the cache.
  Bytes Add(ReplacementFile& file, const WriteTarget& target, std::string_view data,
            const Bytes& shownPath);
  // The same with the contents that write hands over block by block, which are written as they
  // come; returns their ContentChecksum. What write throws stops the file, as a failed write does
  // not: it is thrown again, the temporary file gone.
  Bytes Add(ReplacementFile& file, const WriteTarget& target, const ContentsWriter& write,
            const Bytes& shownPath);
  // Waits for every file added and closes it, in order. Throws CannotCreateError (DiskFullError)
  // naming
  // the first in order that failed (its temporary file is then gone); Done counts those before it.
  // When stopRequested is given, it is asked before each file, and true there returns false at
  // once, with the files from that one on not waited for.
  bool Finish(const std::function<bool()>& stopRequested = {});
  // How many of the files, the first in the order added, are on the disk and closed, ready for
  // their renames: all after a Finish that returned, else those before the one that failed.
  std::size_t Done() const { return done_; }

 private:
  // The first files added are held open until their flushes (ReplacementFile::HoldOpen): a
  // daily import's all, a year's first few.
  static constexpr std::size_t kHeldOpen = 16;
  struct Waiting {
    ReplacementFile* file;
    Bytes shownPath;
  };
  std::vector<Waiting> waiting_;
  std::size_t done_ = 0;
};

// Replaces the file at path with the given bytes, as above. Throws CannotCreateError(path)
// (DiskFullError(path) when the disk is full) on any failure: before the rename, the temporary
// file is then removed and the target left as it was; when only the folder's flush after the
// rename fails, the target already holds the new bytes, but a crash may yet give back the old file.
void WriteFileBytes(const Bytes& path, std::string_view data);

// WriteFileBytes of JoinLines(lines).
void WriteLines(const Bytes& path, const Lines& lines);

}  // namespace orvane
