#pragma once
// Byte strings. Every data string of the program is CP932 text held as bytes: lengths, columns
// and positions count bytes, and nothing here looks at character boundaries.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

using Bytes = std::string;
using Lines = std::vector<Bytes>;

// Columns first..last (1-based, inclusive) of a line: what the line holds of them, possibly
// less than asked for, possibly empty; a view into the line.
inline std::string_view ColumnsView(std::string_view line, int first, int last) {
  if (first < 1) first = 1;
  if (last < first) return {};
  const auto begin = static_cast<std::size_t>(first - 1);
  if (begin >= line.size()) return {};
  return line.substr(begin, static_cast<std::size_t>(last - first + 1));
}

// The same, copied.
Bytes Columns(std::string_view line, int first, int last);

// ColumnsView addressed by first column and width.
inline std::string_view Field(std::string_view line, int first, int width) {
  return ColumnsView(line, first, first + width - 1);
}

}  // namespace orvane
