#include "convert/folder_names.h"

#include "text/cp932.h"
#include "text/file_system.h"

namespace orvane {

Bytes FolderNames::Locate(const Bytes& path) {
  const bool below = path.size() > host_.size() && path.compare(0, host_.size(), host_) == 0;
  if (!below) return path;
  if (const auto found = located_.find(path); found != located_.end()) return found->second;
  const Bytes folder = FolderPart(path);
  const Bytes name = NamePart(path);
  const Bytes foundFolder = folder.size() > host_.size()
                                ? WithTrailingSeparator(Locate(folder.substr(0, folder.size() - 1)))
                                : folder;
  Bytes found = foundFolder + name;
  if (TypeOf(found) == FileType::Missing) {
    if (auto match = MatchIgnoringCase(foundFolder, name)) found = foundFolder + *match;
  }
  located_[path] = found;
  return found;
}

const std::vector<Bytes>& FolderNames::Entries(const Bytes& folder) {
  auto listed = listings_.find(folder);
  if (listed == listings_.end()) {
    auto entries = FolderEntries(folder);
    listed = listings_.emplace(folder, entries ? std::move(*entries) : std::vector<Bytes>{}).first;
  }
  return listed->second;
}

void FolderNames::Forget() {
  located_.clear();
  listings_.clear();
}

// The first name in the folder, in byte order, that equals name but for ASCII case.
std::optional<Bytes> FolderNames::MatchIgnoringCase(const Bytes& folder, const Bytes& name) {
  std::optional<Bytes> best;
  for (const Bytes& entry : Entries(folder)) {
    if (SameNameIgnoringCase(entry, name) && (!best || entry < *best)) best = entry;
  }
  return best;
}

}  // namespace orvane
