#pragma once
// CP932 (Shift-JIS as Windows writes it) and the three edges where data meets Unicode: showing
// text, printing a message, naming a file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/bytes.h"

namespace orvane {

// Whether a byte is the first of a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC): the byte
// after it belongs to the same character, even where it reads as ASCII (0x5C, a backslash).
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// UTF-8 text to CP932, or nothing when a character has no CP932 form or the UTF-8 is invalid.
std::optional<Bytes> TryToCp932(std::string_view utf8);

// UTF-8 text known to be CP932-encodable (the program's own constants) to CP932. Throws
// std::logic_error otherwise.
Bytes ToCp932(std::string_view utf8);

// CP932 bytes to UTF-8 for display. A byte sequence that is not CP932 shows as U+FFFD.
std::string FromCp932(std::string_view cp932);

// CP932 bytes to UTF-8, or nothing when they are not valid CP932.
std::optional<std::string> TryFromCp932(std::string_view cp932);

// The native path named by CP932 bytes. Bytes that are not valid CP932 are used as they are on
// POSIX systems; on Windows, whose names are Unicode, each such byte becomes '?', which no file
// name may hold, so the path names nothing and every call on it fails.
std::filesystem::path PathFromBytes(std::string_view cp932);

#ifndef _WIN32
// The native string of PathFromBytes(cp932), without the path's parts made: for the calls of
// the system, which take only the string.
std::string NativePathFromBytes(std::string_view cp932);
// BytesFromPath of one name in a folder (no separator) as the system lists it, without the path
// made.
std::optional<Bytes> BytesFromNativeName(std::string_view name);
#endif

// The CP932 bytes of a native path, or nothing when its name cannot be written in CP932 (or
// would not name the same path again).
std::optional<Bytes> BytesFromPath(const std::filesystem::path& path);

// A path from UTF-8 text (a command-line argument, a name from Qt), and the UTF-8 text of a
// path (for messages). Neither goes through a narrow native string, which on Windows is not
// UTF-8.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// The folder separator of this platform, as paths built from settings use it: '/' on POSIX
// systems, '\\' on Windows (defined with the system's converter).
extern const char kPathSeparator;

// A folder path with exactly one trailing separator (a root keeps its own). The last character
// is looked at as a character, so a double-byte character ending in 0x5C is not a separator.
Bytes WithTrailingSeparator(std::string_view folder);

// The name part of a path (after the last separator).
Bytes NamePart(std::string_view path);
// The folder part of a path, with its trailing separator (empty when there is none).
Bytes FolderPart(std::string_view path);

// Two CP932 names equal as the file system compares them: letters of single-byte characters
// without regard to case, double-byte characters byte for byte.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace orvane
