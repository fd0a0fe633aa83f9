#pragma once
// The window's watch of a ZARN download folder: a look at the folder when the watch starts, and
// then every second while a file in it is yet to settle (Arrivals, convert/arrivals.h: a file still
// being written is looked at again until it has stopped growing); a change of the folder
// (QFileSystemWatcher) starts the looks again. The looks are a second apart, never closer, so
// that two of them in a row tell a file that grows. Each
// file that has, and that the data folder's ledger does not know, is handed to the window to run
// as a file dropped on it, with the same box, history and undo; while the window is busy (files
// running, a box open) the files wait for the next look.
#include <QFileSystemWatcher>
#include <QTimer>
#include <functional>
#include <vector>

#include "convert/arrivals.h"
#include "text/bytes.h"

namespace orvane::desktop {
class Platform;
}
class QWidget;

namespace orvane::app {

class FolderWatch {
 public:
  struct Hooks {
    std::function<Bytes()> hostFolder;  // the data folder whose ledger counts
    std::function<bool()> busy;
    std::function<void(const std::vector<Bytes>& files)> arrived;  // full paths, in name order
  };
  // The looks run on window's thread, guarded as its handlers are (desktop.h).
  FolderWatch(orvane::desktop::Platform& platform, QWidget* window, Hooks hooks);

  // Watches folder (one trailing separator), with a look at once; Stop ends the watch.
  void Start(const Bytes& folder);
  void Stop();
  bool Watching() const { return !folder_.empty(); }

  // One look at the folder.
  void Look();

 private:
  Hooks hooks_;
  Bytes folder_;
  QFileSystemWatcher watcher_;
  QTimer timer_;
  Arrivals arrivals_;
  std::vector<Bytes> waiting_;  // settled and new, for when the window is not busy
};

}  // namespace orvane::app
