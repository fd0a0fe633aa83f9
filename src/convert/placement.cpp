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
  const Bytes text = ItemText(layout, value);
  if (text.empty()) return;
  const std::int64_t pos = layout.frontPos;
  const auto size = static_cast<std::int64_t>(comment.size());
  if (pos >= 0 && pos < size) {
    comment.erase(static_cast<std::size_t>(pos), text.size());
  }
  const auto at = std::clamp<std::int64_t>(pos, 0, static_cast<std::int64_t>(comment.size()));
  comment.insert(static_cast<std::size_t>(at), text);
}

}  // namespace orvane
