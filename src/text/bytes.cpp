#include "text/bytes.h"

namespace orvane {

Bytes Columns(std::string_view line, int first, int last) {
  if (first < 1) first = 1;
  if (last < first) return {};
  const auto begin = static_cast<std::size_t>(first - 1);
  if (begin >= line.size()) return {};
  return Bytes(line.substr(begin, static_cast<std::size_t>(last - first + 1)));
}

}  // namespace orvane
