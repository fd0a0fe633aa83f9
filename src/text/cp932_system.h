#pragma once
// The system's own CP932 converter, behind cp932.cpp, which applies the program's choices on top
// so that both systems convert alike. One implementation per system: posix/cp932_system.cpp
// (iconv) and windows/cp932_system.cpp (code page 932).
#include <optional>
#include <string>
#include <string_view>

#include "text/bytes.h"

namespace orvane::system {

// UTF-8 to CP932; nothing when a character has no CP932 form or the UTF-8 is invalid.
std::optional<Bytes> EncodeCp932(std::string_view utf8);

// CP932 to UTF-8; nothing when the bytes are not valid CP932.
std::optional<std::string> DecodeCp932(std::string_view cp932);

}  // namespace orvane::system
