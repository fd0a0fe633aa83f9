#include "app/folder_watch.h"

#include <algorithm>

#include "convert/import_ledger.h"
#include "desktop/desktop.h"
#include "desktop/platform.h"
#include "text/error.h"

namespace orvane::app {
namespace {

constexpr int kLookInterval = 1000;  // ms, between two looks that tell a growing file

// Whether the data folder's ledger knows the file. A ledger that cannot be read knows nothing:
// the import then says why in its box.
bool ImportedBefore(const Bytes& hostFolder, const Bytes& file) {
  try {
    return FindImport(ReadLedger(hostFolder), FingerprintOf(file)).has_value();
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

FolderWatch::FolderWatch(orvane::desktop::Platform& platform, QWidget* window, Hooks hooks)
    : hooks_(std::move(hooks)) {
  timer_.setInterval(kLookInterval);
  desktop::ConnectGuarded(platform, window, &timer_, &QTimer::timeout, [this] { Look(); });
  desktop::ConnectGuarded(platform, window, &watcher_, &QFileSystemWatcher::directoryChanged,
                          [this] {
                            if (!timer_.isActive()) timer_.start();
                          });
}

void FolderWatch::Start(const Bytes& folder) {
  Stop();
  folder_ = folder;
  watcher_.addPath(desktop::NativePath(folder));
  timer_.start();
  Look();
}

void FolderWatch::Stop() {
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  timer_.stop();
  folder_.clear();
  arrivals_ = Arrivals();
  waiting_.clear();
}

void FolderWatch::Look() {
  if (folder_.empty()) return;
  std::map<Bytes, FileStamp> now;
  try {
    now = LookAt(folder_, std::nullopt);
  } catch (const Error&) {
    // The folder is away (a network drive, a removed stick): looked at again on the next tick.
    timer_.start();
    return;
  }
  for (const Bytes& name : arrivals_.Settled(now)) {
    const Bytes file = folder_ + name;
    if (std::ranges::find(waiting_, file) == waiting_.end() &&
        !ImportedBefore(hooks_.hostFolder(), file))
      waiting_.push_back(file);
  }
  // Nothing to look at again until the folder changes.
  if (!arrivals_.Pending() && waiting_.empty()) timer_.stop();
  if (waiting_.empty() || hooks_.busy()) return;
  const std::vector<Bytes> files = std::move(waiting_);
  waiting_.clear();
  hooks_.arrived(files);
}

}  // namespace orvane::app
