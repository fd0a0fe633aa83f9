#include "text/lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "text/cp932.h"
#include "text/error.h"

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

namespace {

std::optional<Bytes> ReadIfExists(const Bytes& path) {
  const auto native = PathFromBytes(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw CannotOpenError(path);
  }
  Bytes data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw CannotOpenError(path);
  }
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw CannotOpenError(path);
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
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

mode_t NewFileMode(const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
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
  struct stat st {};
  return ::stat(PathFromBytes(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void WriteFileBytes(const Bytes& path, std::string_view data) {
  const auto target = PathFromBytes(path);
  // A file the user has made read-only is not replaced.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    throw CannotCreateError(path);
  }
  std::string temp = target.native() + ".orvane-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw CannotCreateError(path);
  const bool ok = ::fchmod(fd, NewFileMode(target)) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw CannotCreateError(path);
  }
}

void WriteLines(const Bytes& path, const Lines& lines) { WriteFileBytes(path, JoinLines(lines)); }

}  // namespace orvane
