#include "convert/leftovers.h"

#include "text/cp932.h"
#include "text/file_system.h"

namespace orvane {

void Leftovers::RemoveFor(const Bytes& target, FolderNames& names) {
  const Bytes folder = FolderPart(target);
  auto listed = byFolder_.find(folder);
  if (listed == byFolder_.end()) {
    std::multimap<Bytes, Bytes> found;  // target name -> temporary file name
    for (const Bytes& entry : names.Entries(folder)) {
      if (auto name = TargetOfTempFile(entry)) found.emplace(std::move(*name), entry);
    }
    listed = byFolder_.emplace(folder, std::move(found)).first;
  }
  const auto [first, last] = listed->second.equal_range(NamePart(target));
  for (auto it = first; it != last; ++it) RemoveFile(folder + it->second);
}

}  // namespace orvane
