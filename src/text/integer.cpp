/*
 * Parses decimal text in one pass; input that does not fit gives nothing from TryParseInt and an
 * exception from ParseInt.
 */
#include "text/integer.h"

#include "text/error.h"

namespace orvane {

std::optional<std::int32_t> TryParseInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so value cannot overflow however long the text is. 2147483648
    // passes here because -2147483648 is valid; without the minus it is refused after the loop.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t ParseInt(std::string_view text) {
  if (auto v = TryParseInt(text)) return *v;
  throw NotANumberError(text);
}

std::string IntToText(std::int64_t value) { return std::to_string(value); }

}  // namespace orvane
