#include "convert/comment_store.h"

#include "text/lines.h"

namespace orvane {

std::optional<Lines> DiskCommentStore::Load(const Bytes& path) { return ReadLinesIfExists(path); }

void DiskCommentStore::Save(const Bytes& path, const Lines& lines) { WriteLines(path, lines); }

std::optional<Lines> MemoryCommentStore::Load(const Bytes& path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  return SplitLines(found->second);
}

void MemoryCommentStore::Save(const Bytes& path, const Lines& lines) {
  files[path] = JoinLines(lines);
  saves.push_back(path);
}

}  // namespace orvane
