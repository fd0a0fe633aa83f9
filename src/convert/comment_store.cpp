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

void CommentStore::SaveStreamed(const Bytes& path, ContentsWriter write,
                                std::optional<SaveCounts> counts) {
  Bytes contents = JoinBlocks(write);
  if (counts) return SaveCountedBytes(path, std::move(contents), *counts);
  SaveBytes(path, std::move(contents));
}

Bytes JoinBlocks(const ContentsWriter& write) {
  Bytes contents;
  write([&contents](std::string_view block) { contents += block; });
  return contents;
}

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
