/*
 * Turns the view from ColumnsView into a copy that can outlive the line.
 */
#include "text/bytes.h"

namespace orvane {

Bytes Columns(std::string_view line, int first, int last) {
  return Bytes(ColumnsView(line, first, last));
}

}  // namespace orvane
