#include "convert/arrivals.h"

#include <algorithm>
#include <string_view>

#include "input/prepare.h"
#include "text/cp932.h"
#include "text/error.h"

namespace orvane {

std::vector<Bytes> ZarnFilesIn(const Bytes& folder, const std::optional<InputKind>& kind) {
  const auto entries = FolderEntries(folder);
  if (!entries) throw CannotOpenError(folder);
  std::vector<Bytes> names;
  for (const Bytes& name : *entries) {
    const auto nameKind = KindOfName(name);
    if (!nameKind || (kind && nameKind != kind) || name.size() < 4) continue;
    const std::string_view end = std::string_view(name).substr(name.size() - 4);
    if (!SameNameIgnoringCase(end, ".txt") && !SameNameIgnoringCase(end, ".lzh")) continue;
    if (StatusOf(folder + name).type == FileType::Regular) names.push_back(name);
  }
  std::ranges::sort(names);
  return names;
}

std::vector<Bytes> Arrivals::Settled(const std::map<Bytes, FileStamp>& now) {
  std::vector<Bytes> settled;
  for (const auto& [name, stamp] : now) {
    const auto last = last_.find(name);
    if (last == last_.end() || last->second != stamp) continue;
    const auto handed = handed_.find(name);
    if (handed != handed_.end() && handed->second == stamp) continue;
    handed_[name] = stamp;
    settled.push_back(name);
  }
  std::erase_if(handed_, [&](const auto& entry) { return !now.contains(entry.first); });
  last_ = now;
  return settled;
}

bool Arrivals::Pending() const {
  return std::ranges::any_of(last_, [&](const auto& file) {
    const auto handed = handed_.find(file.first);
    return handed == handed_.end() || handed->second != file.second;
  });
}

std::map<Bytes, FileStamp> LookAt(const Bytes& folder, const std::optional<InputKind>& kind) {
  std::map<Bytes, FileStamp> files;
  for (const Bytes& name : ZarnFilesIn(folder, kind))
    files.emplace(name, StatusOf(folder + name).stamp);
  return files;
}

}  // namespace orvane
