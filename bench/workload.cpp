/*
 * Sets up the host folder and settings for a benchmark run, stores the run's file operations on
 * disk and measures time and peak memory. Files go out through WriteTree, including the operation
 * list that WriteOps packs into one buffer and ReadOps later unpacks in the same order. The
 * functions share no state beyond the files themselves, but ResetHost has to come before
 * WriteTree, because it deletes whatever MDATA and HDATA hold. Failed writes and damaged lists end
 * in exceptions.
 */
#include "bench/workload.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "text/cp932.h"
#include "text/lines.h"

namespace orvane::bench {
namespace {

// Items enabled in the prediction comment (0) and in the result comment (1): each importer has
// some in both.
constexpr int kPrediction[] = {0, 4, 35, 37, 58, 63, 66};
constexpr int kResult[] = {0, 38, 39, 62, 36, 66};

// Packs the items left to right without gaps, each as wide as its front text, picture and back
// text together. An item may end exactly at kCommentWidth: with a width of 60, a 10-byte item at
// position 50 fits and an 11-byte one throws.
template <std::size_t N>
void Lay(Settings& settings, CommentKind kind, const int (&items)[N]) {
  int position = 0;
  for (const int item : items) {
    ItemLayout& layout = settings.Layout(item, kind);
    const int width =
        static_cast<int>(layout.frontText.size() + Picture(item).size() + layout.backText.size());
    if (position + width > kCommentWidth)
      throw std::logic_error("bench layout runs past the comment");
    layout.enabled = true;
    layout.frontPos = position;
    position += width;
  }
}

}  // namespace

Settings BenchSettings(const Bytes& hostFolder) {
  Settings settings;
  SetDefaultSettings(settings, hostFolder);
  settings.hostFolder = hostFolder;
  // Lay measures the texts already in the settings, so the defaults must be in place first.
  Lay(settings, CommentKind::Prediction, kPrediction);
  Lay(settings, CommentKind::Result, kResult);
  return settings;
}

void WriteTree(const Bytes& folder, const std::map<Bytes, Bytes>& files) {
  for (const auto& [name, contents] : files) {
    const auto path = PathFromBytes(folder + name);
    std::filesystem::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // write may take only part of the buffer, so the loop resumes at done until all bytes are out.
    // Empty contents skip it and still leave an empty file.
    for (std::size_t done = 0; ok && done < contents.size();) {
      const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
      ok = n > 0;
      done += ok ? static_cast<std::size_t>(n) : 0;
    }
    // On the disk before any clock starts, so that no write-back of the stage runs into a timing.
    ok = ok && ::fdatasync(fd) == 0;
    // Closed before the throw, so a failed write does not leak the descriptor.
    if (fd >= 0) ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + path.string());
  }
}

void ResetHost(const Bytes& folder) {
  for (const char* sub : {"MDATA", "HDATA"}) {
    const auto path = PathFromBytes(folder + sub);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
}

Bytes OpsPath(const Bytes& folder) { return folder + "floor.ops"; }

// Each operation: 'L' or 'S', the path's length and bytes, and for a save the length and bytes of
// what was written. Lengths are 8 bytes in the machine's order: the file never leaves it.
void WriteOps(const Bytes& path, const std::vector<FileOp>& ops) {
  Bytes data;
  const auto put = [&data](std::string_view bytes) {
    const std::uint64_t size = bytes.size();
    data.append(reinterpret_cast<const char*>(&size), sizeof size);
    data += bytes;
  };
  for (const FileOp& op : ops) {
    data += op.saved ? 'S' : 'L';
    put(op.path);
    if (op.saved) put(*op.saved);
  }
  // With an empty folder, the path is used as given.
  WriteTree("", {{path, data}});
}

Bytes ReadWholeFile(const Bytes& path) {
  const auto native = PathFromBytes(path);
  std::ifstream file(native, std::ios::binary);
  Bytes data(std::filesystem::file_size(native), '\0');
  if (!file.read(data.data(), static_cast<std::streamsize>(data.size())))
    throw std::runtime_error("cannot read " + native.string());
  return data;
}

std::vector<FileOp> ReadOps(const Bytes& path) {
  const Bytes data = ReadWholeFile(path);
  std::size_t at = 0;
  const auto take = [&]() {
    std::uint64_t size = 0;
    // at never passes data.size(), so the subtraction cannot wrap, whereas adding a huge damaged
    // size to at could. A load with a 3-byte path takes 1 + 8 + 3 = 12 bytes.
    if (data.size() - at < sizeof size) throw std::runtime_error("damaged " + path);
    data.copy(reinterpret_cast<char*>(&size), sizeof size, at);
    at += sizeof size;
    if (data.size() - at < size) throw std::runtime_error("damaged " + path);
    Bytes bytes = data.substr(at, size);
    at += size;
    return bytes;
  };
  std::vector<FileOp> ops;
  while (at < data.size()) {
    const char kind = data[at++];
    FileOp op{take(), std::nullopt};
    if (kind == 'S') op.saved = take();
    ops.push_back(std::move(op));
  }
  return ops;
}

namespace {

double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

Timing Time(const std::function<void()>& run) {
  using Clock = std::chrono::steady_clock;
  const double cpu = CpuSeconds();
  const auto start = Clock::now();
  run();
  // Braced initialisers run left to right, so the wall time is taken before the second getrusage
  // call and excludes it.
  return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds() - cpu};
}

long PeakKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status)) {
    // Other lines fail to match and leave kb at -1, which is also the result when the file cannot
    // be opened.
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

}  // namespace orvane::bench
