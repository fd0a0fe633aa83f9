// Placing one item's text into a comment, for any comment, position and texts. The result follows
// the length rule exactly: inside the comment the text overwrites as many bytes as it is long and
// the comment grows only by what runs past its end; before the start it is put in front, beyond
// the end it is appended without filling the gap; disabled or empty, nothing changes.
#include <cstdint>
#include <cstring>

#include "convert/placement.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  if (size < 5) return 0;
  ItemLayout layout;
  layout.enabled = (data[0] & 1) != 0;
  std::uint32_t pos = 0;
  std::memcpy(&pos, data + 1, sizeof pos);
  // Mostly positions near the comment, sometimes any 32-bit value.
  layout.frontPos = (data[0] & 2) != 0 ? static_cast<std::int32_t>(pos)
                                       : static_cast<std::int32_t>(pos % 160) - 40;
  const auto parts = fuzz::Sections(fuzz::AsView(data + 5, size - 5));
  const Bytes before(fuzz::SectionOr(parts, 0));
  layout.frontText = fuzz::SectionOr(parts, 1);
  const auto value = fuzz::SectionOr(parts, 2);
  layout.backText = fuzz::SectionOr(parts, 3);

  const Bytes text = ItemText(layout, value);
  FUZZ_CHECK(text == layout.frontText + Bytes(value) + layout.backText);

  Bytes comment = before;
  PlaceItem(comment, layout, value);
  if (!layout.enabled || text.empty()) {
    FUZZ_CHECK(comment == before);
    return 0;
  }
  const auto length = static_cast<std::int64_t>(before.size());
  const std::int64_t p = layout.frontPos;
  if (p < 0) {
    FUZZ_CHECK(comment == text + before);
  } else if (p >= length) {
    FUZZ_CHECK(comment == before + text);
  } else {
    const auto at = static_cast<std::size_t>(p);
    FUZZ_CHECK(comment.size() == std::max(before.size(), at + text.size()));
    FUZZ_CHECK(comment.compare(0, at, before, 0, at) == 0);
    FUZZ_CHECK(comment.compare(at, text.size(), text) == 0);
    if (at + text.size() < before.size()) {
      FUZZ_CHECK(comment.compare(at + text.size(), Bytes::npos, before, at + text.size()) == 0);
    }
  }
  return 0;
}
