#pragma once
// Byte strings. Every data string of the program is CP932 text held as bytes: lengths, columns
// and positions count bytes, and nothing here looks at character boundaries.
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

using Bytes = std::string;
using Lines = std::vector<Bytes>;

// Columns first..last (1-based, inclusive) of a line: what the line holds of them, possibly
// less than asked for, possibly empty.
Bytes Columns(std::string_view line, int first, int last);

// The same as Columns, but addressed by first column and width.
inline Bytes Field(std::string_view line, int first, int width) {
  return Columns(line, first, first + width - 1);
}

}  // namespace orvane
