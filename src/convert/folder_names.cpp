#include "convert/folder_names.h"

#include "text/cp932.h"
#include "text/file_system.h"
#include "text/folder_handle.h"

namespace orvane {

Bytes FolderNames::Locate(const Bytes& path, bool* noLinkNow) {
  if (noLinkNow) *noLinkNow = false;
  const bool below = path.size() > host_.size() && path.compare(0, host_.size(), host_) == 0;
  if (!below) return path;
  if (const auto found = located_.find(path); found != located_.end()) return found->second;
  const Bytes folder = FolderPart(path);
  const Bytes name = NamePart(path);
  const Bytes foundFolder = folder.size() > host_.size()
                                ? WithTrailingSeparator(Locate(folder.substr(0, folder.size() - 1)))
                                : folder;
  Bytes found = foundFolder + name;
  // What is at the name itself, a link not followed: nothing there is missing as for a look
  // that follows links, and only a link needs that look, which finds missing what it leads to
  // when that is missing.
  const EntryType type = EntryStatusOf(found).type;
  const bool missing =
      type == EntryType::Missing || (type == EntryType::Link && TypeOf(found) == FileType::Missing);
  if (missing) {
    if (auto match = MatchIgnoringCase(foundFolder, name)) found = foundFolder + *match;
  } else if (noLinkNow && type != EntryType::Link && type != EntryType::Unknown) {
    *noLinkNow = true;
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
