#include "text/lines.h"

#include <algorithm>
#include <cstring>

#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"

namespace orvane {

// Line breaks are found with memchr, which scans many bytes at a time. The next CR and the next
// LF are each remembered until the split passes them, so that a file of lone CRs (or of lone LFs)
// is still scanned once and not once per line.
Lines SplitLines(std::string_view data) {
  const char* const begin = data.data();
  const char* const end = begin + data.size();
  const auto next = [end](const char* from, char c) {
    const void* found =
        from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  std::size_t lineFeeds = 0;
  for (const char* p = next(begin, '\n'); p < end; p = next(p + 1, '\n')) ++lineFeeds;
  Lines lines;
  lines.reserve(lineFeeds + 1);
  const char* nextCr = next(begin, '\r');
  const char* nextLf = next(begin, '\n');
  for (const char* start = begin; start < end;) {
    if (nextCr < start) nextCr = next(start, '\r');
    if (nextLf < start) nextLf = next(start, '\n');
    const char* const lineEnd = std::min(nextCr, nextLf);
    lines.emplace_back(start, lineEnd);
    if (lineEnd == end) break;
    start = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
  }
  return lines;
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

std::optional<FileContents> ReadFileIfExists(const Bytes& path) {
  ReadOnlyFile file;
  switch (file.Open(path)) {
    case OpenStatus::Opened: break;
    case OpenStatus::Missing: return std::nullopt;
    case OpenStatus::NotRegular: throw NotRegularFileError(path);
    case OpenStatus::Folder:
    case OpenStatus::Failed: throw CannotOpenError(path);
  }
  FileContents contents{{}, file.Status().stamp};
  if (contents.stamp.size > kMaxFileSize) throw TooLargeError(path);
  Bytes& data = contents.data;
  data.reserve(static_cast<std::size_t>(contents.stamp.size));
  // Read to the end, not to the size the stamp gave: another program may still be writing. A
  // changed file has a changed stamp, which a later replacement checks.
  char buffer[65536];
  for (;;) {
    const long long n = file.ReadAt(buffer, sizeof buffer, data.size());
    if (n < 0) throw CannotOpenError(path);
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > kMaxFileSize) throw TooLargeError(path);
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return contents;
}

Bytes ReadFileBytes(const Bytes& path) {
  auto contents = ReadFileIfExists(path);
  if (!contents) throw CannotOpenError(path);
  return std::move(contents->data);
}

Lines ReadLines(const Bytes& path) { return SplitLines(ReadFileBytes(path)); }

std::optional<Lines> ReadLinesIfExists(const Bytes& path) {
  auto contents = ReadFileIfExists(path);
  if (!contents) return std::nullopt;
  return SplitLines(contents->data);
}

bool FileExists(const Bytes& path) {
  const FileType type = StatusOf(path).type;
  return type == FileType::Regular || type == FileType::Special;
}

WriteTarget TargetOfWrite(const Bytes& path) {
  auto final = FinalPath(path);
  if (!final) throw CannotCreateError(path);
  WriteTarget target{std::move(*final), {}};
  target.existing = StatusOf(target.path);
  const FileType type = target.existing.type;
  const bool replaceable =
      type == FileType::Missing || (type == FileType::Regular && target.existing.writable);
  if (!replaceable) throw CannotCreateError(path);
  return target;
}

void StageReplacement(ReplacementFile& file, const WriteTarget& target, std::string_view data,
                      const Bytes& shownPath) {
  const bool ok =
      file.Create(target.path, target.existing) && file.Write(data) && file.Flush() && file.Close();
  if (!ok) {
    file.Discard();
    throw CannotCreateError(shownPath);
  }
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
