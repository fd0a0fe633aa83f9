#include "text/lines.h"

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

namespace {

std::optional<Bytes> ReadIfExists(const Bytes& path) {
  ReadOnlyFile file;
  switch (file.Open(path)) {
    case OpenStatus::Opened: break;
    case OpenStatus::Missing: return std::nullopt;
    case OpenStatus::NotRegular: throw CannotOpenError(path);
    case OpenStatus::Failed: throw CannotOpenError(path);
  }
  Bytes data;
  const std::uint64_t size = file.Status().stamp.size;
  if (size > 0) data.reserve(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    const long long n = file.ReadAt(buffer, sizeof buffer, data.size());
    if (n < 0) throw CannotOpenError(path);
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

}  // namespace

Bytes ReadFileBytes(const Bytes& path) {
  auto data = ReadIfExists(path);
  if (!data) throw CannotOpenError(path);
  return std::move(*data);
}

Lines ReadLines(const Bytes& path) { return SplitLines(ReadFileBytes(path)); }

std::optional<Lines> ReadLinesIfExists(const Bytes& path) {
  auto data = ReadIfExists(path);
  if (!data) return std::nullopt;
  return SplitLines(*data);
}

bool FileExists(const Bytes& path) {
  const FileType type = StatusOf(path).type;
  return type == FileType::Regular || type == FileType::Special;
}

void WriteFileBytes(const Bytes& path, std::string_view data) {
  const FileStatus existing = StatusOf(path);
  // A file the user has made read-only is not replaced.
  if (existing.type == FileType::Regular && !existing.writable) throw CannotCreateError(path);
  ReplacementFile file;
  const bool ok = file.Create(path, existing) && file.Write(data) && file.Flush() && file.Close() &&
                  file.ReplaceWithRename();
  if (!ok) throw CannotCreateError(path);
}

void WriteLines(const Bytes& path, const Lines& lines) { WriteFileBytes(path, JoinLines(lines)); }

}  // namespace orvane
