#pragma once
// Files as lists of lines, read whole and written whole.
#include <optional>
#include <string_view>

#include "text/bytes.h"

namespace orvane {

// Splits file contents into lines: CR LF, a lone CR and a lone LF each end a line, and a final
// line break adds no line. Nothing is trimmed.
Lines SplitLines(std::string_view data);

// Joins lines for writing: every line, the last included, followed by CR LF.
Bytes JoinLines(const Lines& lines);

// The path arguments are CP932 bytes, as the program builds them; they also go into messages.

// All bytes of a file. Throws CannotOpenError(path) when it does not exist or cannot be read.
Bytes ReadFileBytes(const Bytes& path);

// All lines of a file. Throws CannotOpenError(path) when it does not exist or cannot be read.
Lines ReadLines(const Bytes& path);

// All lines of a file, or nothing when no file exists there. A file that exists but cannot be
// read throws CannotOpenError(path).
std::optional<Lines> ReadLinesIfExists(const Bytes& path);

bool FileExists(const Bytes& path);

// Replaces the file at path with the given bytes: they go to a temporary file in the same folder,
// which then replaces the target in one rename, so that the target is always either the old file
// or the new one. The folder is never created. On any failure the temporary file is removed, the
// target is left as it was, and CannotCreateError(path) is thrown.
void WriteFileBytes(const Bytes& path, std::string_view data);

// WriteFileBytes of JoinLines(lines).
void WriteLines(const Bytes& path, const Lines& lines);

}  // namespace orvane
