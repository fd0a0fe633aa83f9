#include "text/lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"

namespace orvane {

namespace {

// Appends the lines of data to lines. Line breaks are found with memchr, which scans many bytes
// at a time; the next CR and the next LF are each remembered until the split passes them, so that
// a file of lone CRs (or of lone LFs) is still scanned once and not once per line. Unless data is
// the last of a file, what follows its last certain break is not a line yet and is returned: a
// line not yet ended, or one whose CR the next piece may pair with an LF.
template <class LineList>
std::string_view AppendLines(LineList& lines, std::string_view data, bool last) {
  const char* const begin = data.data();
  const char* const end = begin + data.size();
  const auto next = [end](const char* from, char c) {
    const void* found =
        from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  const char* nextCr = next(begin, '\r');
  const char* nextLf = next(begin, '\n');
  const char* start = begin;
  while (start < end) {
    if (nextCr < start) nextCr = next(start, '\r');
    if (nextLf < start) nextLf = next(start, '\n');
    const char* const lineEnd = std::min(nextCr, nextLf);
    if (!last && (lineEnd == end || lineEnd + 1 == end)) break;
    lines.emplace_back(start, lineEnd);
    if (lineEnd == end) return {};
    start = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
  }
  return {start, static_cast<std::size_t>(end - start)};
}

}  // namespace

namespace {

// The first CR or LF from from on, or end: one scan for both, sixteen bytes at a time where the
// processor allows, where two memchr calls (one for each) would each scan the line.
const char* FindBreak(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const auto breaks = [&](const char* p) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf));
  };
  // Most lines here are 60 to 320 bytes: 64 bytes at a time with one test, the 16 bytes that
  // hold the break then found below.
  while (end - from >= 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(breaks(from), breaks(from + 16)),
                                     _mm_or_si128(breaks(from + 32), breaks(from + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
    from += 64;
  }
  while (end - from >= 16) {
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(breaks(from)));
    if (mask != 0) return from + std::countr_zero(mask);
    from += 16;
  }
#endif
  while (from < end && *from != '\r' && *from != '\n') ++from;
  return from;
}

// The lines of data, each break found in one scan. The room is reserved for lines of 64 bytes
// (most lines here are longer) rather than counted in a pass of its own: room reserved and never
// written is address space, not memory.
template <class LineList>
LineList SplitInto(std::string_view data, LineList lines = {}) {
  lines.reserve(data.size() / 64 + 1);
  const char* start = data.data();
  const char* const end = start + data.size();
  while (start < end) {
    const char* const lineEnd = FindBreak(start, end);
    lines.emplace_back(start, lineEnd);
    if (lineEnd == end) break;
    start = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
  }
  return lines;
}

// The lines' places in data, for SplitInto.
class LineSpans {
 public:
  LineSpans(const char* data, std::vector<LineSpan> room) : data_(data), spans_(std::move(room)) {
    spans_.clear();
  }
  void reserve(std::size_t count) { spans_.reserve(count); }
  void emplace_back(const char* begin, const char* end) {
    spans_.push_back(
        {static_cast<std::size_t>(begin - data_), static_cast<std::size_t>(end - begin)});
  }
  std::vector<LineSpan> Take() { return std::move(spans_); }

 private:
  const char* data_;
  std::vector<LineSpan> spans_;
};

}  // namespace

Lines SplitLines(std::string_view data) { return SplitInto<Lines>(data); }

std::vector<LineSpan> SplitLineSpans(std::string_view data, std::vector<LineSpan> room) {
  return SplitInto<LineSpans>(data, LineSpans(data.data(), std::move(room))).Take();
}

std::vector<std::string_view> SplitLineViews(std::string_view data) {
  return SplitInto<std::vector<std::string_view>>(data);
}

Bytes JoinLines(const Lines& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  Bytes out;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

namespace {

// Opens the file at path for reading; returns the stamp it had then, or nothing when there is none.
std::optional<FileStamp> OpenToRead(ReadOnlyFile& file, const Bytes& path) {
  switch (file.Open(path)) {
    case OpenStatus::Opened: break;
    case OpenStatus::Missing: return std::nullopt;
    case OpenStatus::NotRegular: throw NotRegularFileError(path);
    case OpenStatus::Folder:
    case OpenStatus::Failed: throw CannotOpenError(path);
  }
  const FileStamp stamp = file.Status().stamp;
  if (stamp.size > kMaxFileSize) throw TooLargeError(path);
  return stamp;
}

// Reads the file at path piece by piece, each handed to take as it comes: so a caller that keeps
// only what it makes of the pieces never holds the whole file as well. Returns the stamp the file
// had when it was opened, or nothing when there is none.
std::optional<FileStamp> ReadPieces(const Bytes& path,
                                    const std::function<void(std::string_view piece)>& take) {
  ReadOnlyFile file;
  const auto opened = OpenToRead(file, path);
  if (!opened) return std::nullopt;
  const FileStamp stamp = *opened;
  // Read to the end, not to the size the stamp gave: another program may still be writing. A
  // changed file has a changed stamp, which a later replacement checks. The last piece asks for
  // one byte more than the size: a read that gives fewer than asked once the size is reached is
  // the end, so that a file within one piece takes one read. A read that gives fewer before the
  // size (a file system may) or all that was asked (the file grew) is read on from.
  char buffer[65536];
  for (std::uint64_t done = 0;;) {
    const std::uint64_t left = done < stamp.size ? stamp.size - done : 0;
    const std::size_t asked =
        static_cast<std::size_t>(std::min<std::uint64_t>(left + 1, sizeof buffer));
    const long long n = file.ReadOnce(buffer, asked, done);
    if (n < 0) throw CannotOpenError(path);
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
    if (done > kMaxFileSize) throw TooLargeError(path);
    take(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (static_cast<std::size_t>(n) < asked && done >= stamp.size) break;
  }
  return stamp;
}

// The lines of the file, split as it is read: what is held is the lines and at most one piece of
// the file, not the whole file next to its lines.
std::optional<Lines> ReadLinesOf(const Bytes& path) {
  Lines lines;
  Bytes rest;
  const auto stamp = ReadPieces(path, [&](std::string_view piece) {
    // A piece without a break only makes the open line longer; not splitting again then keeps a
    // file of one long line linear.
    const bool breaks = std::memchr(piece.data(), '\r', piece.size()) != nullptr ||
                        std::memchr(piece.data(), '\n', piece.size()) != nullptr ||
                        (!rest.empty() && rest.back() == '\r');
    if (!breaks) {
      rest += piece;
      return;
    }
    // With no line begun before, the piece is split where it was read, and only its open end
    // is kept.
    if (rest.empty()) {
      rest = AppendLines(lines, piece, false);
      return;
    }
    rest += piece;
    const std::size_t left = AppendLines(lines, rest, false).size();
    rest.erase(0, rest.size() - left);
  });
  if (!stamp) return std::nullopt;
  AppendLines(lines, rest, true);
  return lines;
}

}  // namespace

namespace {

// Reads the file at path straight into data, a Bytes or a LargeBuffer, not through a buffer of
// its own: the kernel's copy is the only pass over the bytes besides the checksum's, which follows
// each read while its bytes are in the cache. The reads end as ReadPieces' do; a file that grew is
// read on in larger steps. Returns the stamp, or nothing when there is no file.
template <class Buffer>
std::optional<FileStamp> ReadWhole(const Bytes& path, Buffer& data, Bytes* checksum) {
  ReadOnlyFile file;
  const auto stamp = OpenToRead(file, path);
  if (!stamp) return std::nullopt;
  ContentChecksummer checksummer;
  constexpr std::size_t kStep = std::size_t{1} << 18;  // within the cache, for the checksum
  constexpr std::size_t kLimit = static_cast<std::size_t>(kMaxFileSize) + 1;
  const std::size_t first = static_cast<std::size_t>(stamp->size) + 1;
  if constexpr (std::is_same_v<Buffer, Bytes>) {
    // Room in whole steps: the room of a file read and dropped fits the next file of about the
    // same size, which then reuses memory the process has already brought in instead of new.
    // Small files keep their size: the allocator reuses their room well enough.
    constexpr std::size_t kRoomStep = std::size_t{1} << 16;
    if (first >= kRoomStep / 4) data.reserve((first + kRoomStep - 1) / kRoomStep * kRoomStep);
  }
  data.resize(first);
  std::size_t done = 0;
  for (;;) {
    if (done == data.size()) data.resize(std::min(done + std::max(done / 2, kStep), kLimit));
    const std::size_t asked = std::min(data.size() - done, kStep);
    const long long n = file.ReadOnce(data.data() + done, asked, done);
    if (n < 0) throw CannotOpenError(path);
    if (n == 0) break;
    const std::string_view piece(data.data() + done, static_cast<std::size_t>(n));
    done += piece.size();
    if (done > kMaxFileSize) throw TooLargeError(path);
    if (checksum) checksummer.Add(piece);
    if (piece.size() < asked && done >= stamp->size) break;
  }
  data.resize(done);
  if (checksum) *checksum = checksummer.Finish();
  return stamp;
}

}  // namespace

std::optional<FileContents> ReadFileIfExists(const Bytes& path, Bytes* checksum) {
  FileContents contents;
  const auto stamp = ReadWhole(path, contents.data, checksum);
  if (!stamp) return std::nullopt;
  contents.stamp = *stamp;
  return contents;
}

std::optional<LargeFileContents> ReadLargeFileIfExists(const Bytes& path, Bytes* checksum) {
  LargeFileContents contents;
  const auto stamp = ReadWhole(path, contents.data, checksum);
  if (!stamp) return std::nullopt;
  contents.stamp = *stamp;
  return contents;
}

std::optional<FileChecksum> ChecksumFileIfExists(const Bytes& path) {
  ContentChecksummer checksummer;
  std::uint64_t size = 0;
  const auto stamp = ReadPieces(path, [&](std::string_view piece) {
    checksummer.Add(piece);
    size += piece.size();
  });
  if (!stamp) return std::nullopt;
  return FileChecksum{checksummer.Finish(), size, *stamp};
}

Bytes ReadFileBytes(const Bytes& path) {
  auto contents = ReadFileIfExists(path);
  if (!contents) throw CannotOpenError(path);
  return std::move(contents->data);
}

Lines ReadLines(const Bytes& path) {
  auto lines = ReadLinesOf(path);
  if (!lines) throw CannotOpenError(path);
  return std::move(*lines);
}

std::optional<Lines> ReadLinesIfExists(const Bytes& path) { return ReadLinesOf(path); }

bool FileExists(const Bytes& path) {
  const FileType type = StatusOf(path).type;
  return type == FileType::Regular || type == FileType::Special;
}

WriteTarget TargetOfWrite(const Bytes& path) {
  FileStatus existing;
  auto final = FinalPathAndStatus(path, existing);
  if (!final) throw CannotCreateError(path);
  WriteTarget target{std::move(*final), existing};
  const FileType type = target.existing.type;
  const bool replaceable =
      type == FileType::Missing || (type == FileType::Regular && target.existing.writable);
  if (!replaceable) throw CannotCreateError(path);
  return target;
}

namespace {

// The disk that is full is said as such; any other failure is the file that cannot be created.
Error WriteError(const ReplacementFile& file, const Bytes& shownPath) {
  return file.DiskFull() ? DiskFullError(shownPath) : CannotCreateError(shownPath);
}

}  // namespace

void StageReplacement(ReplacementFile& file, const WriteTarget& target, std::string_view data,
                      const Bytes& shownPath) {
  ReplacementBatch batch;
  batch.Add(file, target, data, shownPath);
  batch.Finish();
}

// The checksum is taken of each block right before it is written, while it is in the cache: a
// pass of its own over a file of hundreds of megabytes would read it all from memory again.
Bytes ReplacementBatch::Add(ReplacementFile& file, const WriteTarget& target, std::string_view data,
                            const Bytes& shownPath) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  return Add(
      file, target,
      [data](const BlockSink& put) {
        for (std::size_t at = 0; at < data.size(); at += kBlock) put(data.substr(at, kBlock));
      },
      shownPath);
}

Bytes ReplacementBatch::Add(ReplacementFile& file, const WriteTarget& target,
                            const ContentsWriter& write, const Bytes& shownPath) {
  if (!file.Create(target.path, target.existing)) {
    file.Discard();
    throw WriteError(file, shownPath);
  }
  ContentChecksummer checksum;
  bool written = true;
  try {
    write([&](std::string_view block) {
      if (!written) return;  // the file has failed: the rest goes nowhere
      checksum.Add(block);
      written = file.Write(block);
    });
  } catch (...) {
    file.Discard();
    throw;
  }
  if (!written) {
    file.Discard();
    throw WriteError(file, shownPath);
  }
  if (waiting_.size() < kHeldOpen) file.HoldOpen();
  file.StartFlush();
  waiting_.push_back({&file, shownPath});
  return checksum.Finish();
}

// The waits are made one after another: every file's write-back is under way by now, so the first
// wait takes what the disk needs for all of them and the later ones find their files written.
// Waiting from several threads measured slower here (1.8 s against 1.6 s for an import of 10^6
// records, with more processor time, spent in the file system's locks).
bool ReplacementBatch::Finish(const std::function<bool()>& stopRequested) {
  for (; done_ < waiting_.size(); ++done_) {
    if (stopRequested && stopRequested()) return false;
    ReplacementFile& file = *waiting_[done_].file;
    if (!file.Flush() || !file.Close()) {
      file.Discard();
      throw WriteError(file, waiting_[done_].shownPath);
    }
  }
  return true;
}

void WriteFileBytes(const Bytes& path, std::string_view data) {
  const WriteTarget target = TargetOfWrite(path);
  ReplacementFile file;
  StageReplacement(file, target, data, path);
  if (!file.ReplaceWithRename() || !SyncFolder(FolderPart(target.path)))
    throw CannotCreateError(path);
}

void WriteLines(const Bytes& path, const Lines& lines) { WriteFileBytes(path, JoinLines(lines)); }

}  // namespace orvane
