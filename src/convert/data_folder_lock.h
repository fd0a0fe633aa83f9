#pragma once
// The lock a run holds on the data folder, against every other run of the program there.
#include <chrono>

#include "text/bytes.h"
#include "text/file_system.h"

namespace orvane {

class DataFolderLock {
 public:
  // Locks folder, waiting up to wait; throws Error (msg::FolderBusy) when another run still holds
  // it then. A folder that does not exist or cannot be locked is not locked: nothing can be
  // written into a missing folder anyway (the writes then fail as they would), and the stamps
  // still keep the changes of others.
  DataFolderLock(const Bytes& folder, std::chrono::milliseconds wait);

  // The lock is held: what only a run that excludes all others may do (removing leftovers).
  bool Held() const { return held_; }

 private:
  FolderLock lock_;
  bool held_ = false;
};

}  // namespace orvane
