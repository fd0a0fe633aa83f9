#pragma once
// LZH archives, read in memory: the member that holds an input's records is decoded into a byte
// string and never written to disk, so no file of the user's can be overwritten or left behind.
#include <cstddef>
#include <optional>
#include <string_view>

#include "text/bytes.h"

namespace orvane {

// The largest member that is read. A header may claim any size; nothing is allocated for more.
inline constexpr std::size_t kMaxMemberSize = std::size_t{256} << 20;

// Whether the file at path (CP932) begins with an LZH member header, whatever its name. A file
// that does not exist or cannot be read is not an archive.
bool IsLzhArchive(const Bytes& path);

// The contents of the archive's first regular-file member whose stored name, without any folder
// part, equals memberName regardless of the case of its single-byte letters. Nothing when the
// archive cannot be read, holds no such member, or that member's data is damaged or truncated
// (byte count or CRC wrong), uses a method that cannot be decoded, or is larger than
// kMaxMemberSize. Stored names are only compared, never used as paths. When tooLarge is given, it
// is set to whether the member was found but its header claims more than kMaxMemberSize, so that
// a caller can say so rather than that the archive cannot be opened.
std::optional<Bytes> ExtractArchive(const Bytes& archivePath, const Bytes& memberName,
                                    bool* tooLarge = nullptr);

}  // namespace orvane
