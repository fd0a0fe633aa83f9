#include "convert/placement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvane {
namespace {

// n bytes (sizeof(Word) to twice that) from from to out, as a head and a tail word that may
// overlap.
template <class Word>
void CopyHeadAndTail(char* out, const char* from, std::size_t n) {
  Word head = 0;
  Word tail = 0;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(out, &head, sizeof head);
  std::memcpy(out + n - sizeof tail, &tail, sizeof tail);
}

// Copies the piece to out and returns the end of the copy. Most pieces are a few bytes (a front
// text, a value): they are copied with two loads that may overlap, not by a call of memcpy, which
// costs more than such a copy.
char* CopyPiece(char* out, std::string_view piece) {
  const char* from = piece.data();
  const std::size_t n = piece.size();
  if (n > 16) {
    std::memcpy(out, from, n);
  } else if (n >= 8) {
    CopyHeadAndTail<std::uint64_t>(out, from, n);
  } else if (n >= 4) {
    CopyHeadAndTail<std::uint32_t>(out, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
  }
  return out + n;
}

}  // namespace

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
    for (const std::string_view piece : pieces) out = CopyPiece(out, piece);
    return;
  }
  // One replace of what the text overwrites, then the pieces copied into place: no text is built.
  const std::size_t removed = inside ? std::min(length, comment.size() - at) : 0;
  comment.replace(at, removed, length, ' ');
  out = comment.data() + at;
  for (const std::string_view piece : pieces) out += piece.copy(out, piece.size());
}

}  // namespace orvane
