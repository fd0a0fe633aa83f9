#pragma once
// Writing one display item's text into a comment. Positions and lengths count bytes; a comment is
// normally 60 bytes but may be shorter (taken from a short line) or longer (an item that ran past
// its end), and no step here pads, truncates or respects character boundaries.
#include <string_view>

#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

// Front text + value + back text.
Bytes ItemText(const ItemLayout& layout, std::string_view value);

// When the layout is enabled, writes ItemText over the comment from byte frontPos on: as many
// bytes as the text is long are removed there (fewer when the comment ends first, none when the
// position lies outside the comment or the text is empty), then the text is inserted at the
// position limited to 0..length, so a text beyond the end is appended without filling the gap.
void PlaceItem(Bytes& comment, const ItemLayout& layout, std::string_view value);

}  // namespace orvane
