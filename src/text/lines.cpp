#include "text/lines.h"

#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"

namespace orvane {

Lines SplitLines(std::string_view data) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(data.substr(start, i - start));
    if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < data.size()) lines.emplace_back(data.substr(start));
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
