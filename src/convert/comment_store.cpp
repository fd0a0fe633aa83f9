#include "convert/comment_store.h"

#include "text/lines.h"

namespace orvane {

std::optional<Lines> MemoryCommentStore::Load(const Bytes& path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  return SplitLines(found->second);
}

void MemoryCommentStore::Save(const Bytes& path, Lines lines) { SaveBytes(path, JoinLines(lines)); }

void MemoryCommentStore::SaveBytes(const Bytes& path, Bytes contents) {
  files[path] = std::move(contents);
  saves.push_back(path);
}

}  // namespace orvane
