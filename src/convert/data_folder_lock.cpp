#include "convert/data_folder_lock.h"

#include "text/error.h"
#include "text/messages.h"

namespace orvane {

DataFolderLock::DataFolderLock(const Bytes& folder, std::chrono::milliseconds wait) {
  switch (lock_.Take(folder, wait)) {
    case LockStatus::Taken: held_ = true; break;
    case LockStatus::Busy: throw Error(msg::Format(msg::FolderBusy(), folder));
    case LockStatus::Missing:
    case LockStatus::Failed: break;
  }
}

}  // namespace orvane
