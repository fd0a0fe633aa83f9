#include "convert/placement.h"

#include <algorithm>

namespace orvane {

Bytes ItemText(const ItemLayout& layout, std::string_view value) {
  Bytes text;
  text.reserve(layout.frontText.size() + value.size() + layout.backText.size());
  text += layout.frontText;
  text += value;
  text += layout.backText;
  return text;
}

void PlaceItem(Bytes& comment, const ItemLayout& layout, std::string_view value) {
  if (!layout.enabled) return;
  const std::string_view pieces[] = {layout.frontText, value, layout.backText};
  std::size_t length = 0;
  for (const std::string_view piece : pieces) length += piece.size();
  const std::int64_t pos = layout.frontPos;
  const auto size = static_cast<std::int64_t>(comment.size());
  const bool inside = pos >= 0 && pos < size;
  const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(pos, 0, size));
  char* out = comment.data() + at;
  if (inside && length <= comment.size() - at) {  // nearly every item: it only overwrites
    for (const std::string_view piece : pieces) out += piece.copy(out, piece.size());
    return;
  }
  // One replace of what the text overwrites, then the pieces copied into place: no text is built.
  const std::size_t removed = inside ? std::min(length, comment.size() - at) : 0;
  comment.replace(at, removed, length, ' ');
  out = comment.data() + at;
  for (const std::string_view piece : pieces) out += piece.copy(out, piece.size());
}

}  // namespace orvane
