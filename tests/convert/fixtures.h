#pragma once
// Helpers shared by the convert tests: CP932 literals, settings and records.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "settings/settings.h"
#include "text/bytes.h"
#include "text/cp932.h"

namespace orvane::test {

// A UTF-8 literal as CP932 bytes.
inline Bytes B(std::string_view utf8) { return ToCp932(utf8); }

inline Bytes Blanks(std::size_t n) { return Bytes(n, ' '); }

inline Settings DefaultSettings(const Bytes& hostFolder = "H/") {
  Settings settings;
  SetDefaultSettings(settings, hostFolder);
  return settings;
}

inline void Enable(Settings& settings, int item, CommentKind kind, int pos, std::string_view front,
                   std::string_view back) {
  settings.Layout(item, kind) = {true, pos, B(front), B(back)};
}

// A record of `length` bytes: the key, blanks, and the given (first column, bytes) fields, cut
// at `length`.
inline Bytes Record(std::string_view key, std::size_t length,
                    std::initializer_list<std::pair<int, Bytes>> fields = {}) {
  Bytes record = Bytes(key) + Blanks(400);
  for (const auto& [column, bytes] : fields) record.replace(column - 1, bytes.size(), bytes);
  record.resize(length);
  return record;
}

// A test folder's path as HostFolder holds it (CP932 bytes, one trailing separator).
inline Bytes HostOf(const std::filesystem::path& folder) {
  return *BytesFromPath(folder) + kPathSeparator;
}

}  // namespace orvane::test
