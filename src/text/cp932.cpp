#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace orvane {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::logic_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of input. On an invalid or unconvertible sequence, either gives up (strict) or
  // writes replacement and skips one input byte.
  std::optional<std::string> Run(std::string_view input, const char* replacement) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* o = buffer;
      std::size_t oLeft = sizeof buffer;
      const std::size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
      out.append(buffer, static_cast<std::size_t>(o - buffer));
      if (r != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (replacement == nullptr) return std::nullopt;
      out += replacement;
      ++in;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& Encoder() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}
Converter& Decoder() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

// Index of the first byte of the last character of a non-empty CP932 string.
std::size_t LastCharStart(std::string_view s) {
  std::size_t i = 0, last = 0;
  while (i < s.size()) {
    last = i;
    i += (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
  }
  return last;
}

bool IsSeparatorChar(std::string_view s, std::size_t i) { return s[i] == '/' || s[i] == '\\'; }

// Index just past the last separator that is a character of its own, or 0.
std::size_t AfterLastSeparator(std::string_view s) {
  std::size_t i = 0, after = 0;
  while (i < s.size()) {
    const bool lead = IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size();
    if (!lead && IsSeparatorChar(s, i)) after = i + 1;
    i += lead ? 2 : 1;
  }
  return after;
}

}  // namespace

std::optional<Bytes> TryToCp932(std::string_view utf8) { return Encoder().Run(utf8, nullptr); }

Bytes ToCp932(std::string_view utf8) {
  auto r = TryToCp932(utf8);
  if (!r) throw std::logic_error("text has no CP932 form: " + std::string(utf8));
  return *r;
}

std::string FromCp932(std::string_view cp932) { return *Decoder().Run(cp932, "\xEF\xBF\xBD"); }

std::optional<std::string> TryFromCp932(std::string_view cp932) {
  return Decoder().Run(cp932, nullptr);
}

std::filesystem::path PathFromBytes(std::string_view cp932) {
  if (auto utf8 = TryFromCp932(cp932)) return std::filesystem::path(*utf8);
  return std::filesystem::path(std::string(cp932));
}

std::optional<Bytes> BytesFromPath(const std::filesystem::path& path) {
  // Some characters share a CP932 form with another; such a name would come back as a
  // different path, so it counts as having no CP932 form.
  auto bytes = TryToCp932(path.native());
  if (!bytes || PathFromBytes(*bytes) != path) return std::nullopt;
  return bytes;
}

Bytes WithTrailingSeparator(std::string_view folder) {
  if (!folder.empty()) {
    const std::size_t last = LastCharStart(folder);
    if (last == folder.size() - 1 && IsSeparatorChar(folder, last)) return Bytes(folder);
  }
  return Bytes(folder) + kPathSeparator;
}

Bytes NamePart(std::string_view path) { return Bytes(path.substr(AfterLastSeparator(path))); }

Bytes FolderPart(std::string_view path) { return Bytes(path.substr(0, AfterLastSeparator(path))); }

}  // namespace orvane
