#include "bench/workload.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "text/cp932.h"

namespace orvane::bench {
namespace {

// Items enabled in the prediction comment (0) and in the result comment (1): each importer has
// some in both.
constexpr int kPrediction[] = {0, 4, 35, 37, 58, 63, 66};
constexpr int kResult[] = {0, 38, 39, 62, 36, 66};

template <std::size_t N>
void Lay(Settings& settings, CommentKind kind, const int (&items)[N]) {
  int position = 0;
  for (const int item : items) {
    ItemLayout& layout = settings.Layout(item, kind);
    const int width = static_cast<int>(layout.frontText.size() + Picture(item).size() + layout.backText.size());
    if (position + width > kCommentWidth) throw std::logic_error("bench layout runs past the comment");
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
    for (std::size_t done = 0; ok && done < contents.size();) {
      const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
      ok = n > 0;
      done += ok ? static_cast<std::size_t>(n) : 0;
    }
    // On the disk before any clock starts, so that no write-back of the stage runs into a timing.
    ok = ok && ::fdatasync(fd) == 0;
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

}  // namespace orvane::bench
