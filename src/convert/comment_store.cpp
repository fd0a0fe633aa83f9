/*
 * Derives the optional CommentStore reads from Load and keeps the memory store's files in a map;
 * LoadShared calls the virtual LoadBytes, so a store that overrides only LoadBytes changes both.
 */
#include "convert/comment_store.h"

#include <stdexcept>

#include "text/lines.h"

namespace orvane {

std::optional<Bytes> CommentStore::LoadBytes(const Bytes& path) {
  auto lines = Load(path);
  if (!lines) return std::nullopt;
  return JoinLines(*lines);
}

SharedBytes CommentStore::LoadShared(const Bytes& path) { return Shared(LoadBytes(path)); }

SharedBytes CommentStore::Original(const Bytes&) {
  throw std::logic_error("this store does not give the files as first read");
}

std::optional<Lines> MemoryCommentStore::Load(const Bytes& path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  return SplitLines(found->second);
}

std::optional<Bytes> MemoryCommentStore::LoadBytes(const Bytes& path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  return found->second;
}

void MemoryCommentStore::Save(const Bytes& path, Lines lines) { SaveBytes(path, JoinLines(lines)); }

void MemoryCommentStore::SaveBytes(const Bytes& path, Bytes contents) {
  files[path] = std::move(contents);
  // A path saved twice is listed twice here, while files holds only its latest contents; Save gets
  // here through SaveBytes.
  saves.push_back(path);
}

}  // namespace orvane
