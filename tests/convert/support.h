#pragma once
// Helpers shared by the convert tests: CP932 literals, settings, records and temporary folders.
#include <cstdlib>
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

// A fresh empty folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-convert-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as CP932 bytes with one trailing separator, as HostFolder holds it.
  Bytes Host() const { return *BytesFromPath(path_) + kPathSeparator; }

 private:
  std::filesystem::path path_;
};

}  // namespace orvane::test
