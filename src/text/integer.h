#pragma once
// Decimal text to a 32-bit integer and back, for the numbers of the settings file, the records
// and the dialog's fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Leading blanks, an optional sign, then one or more decimal digits and nothing else, within the
// 32-bit range; or nothing.
std::optional<std::int32_t> TryParseInt(std::string_view text);

// TryParseInt, or NotANumberError(text).
std::int32_t ParseInt(std::string_view text);

// Decimal text: a minus sign for a negative value, no leading zeros or blanks.
std::string IntToText(std::int64_t value);

}  // namespace orvane
