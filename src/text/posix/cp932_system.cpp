// CP932 and paths on POSIX systems: glibc's iconv converter; names are UTF-8.
#include "text/cp932_system.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "text/cp932.h"

namespace orvane {

const char kPathSeparator = '/';

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::logic_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of input, or nothing at the first invalid or unconvertible sequence. Neither
  // CP932 nor UTF-8 has shift states, so a run that converted leaves the converter in its initial
  // state and needs no closing call; only a failed one is reset, for the next.
  std::optional<std::string> Run(std::string_view input) {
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
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<Bytes> system::EncodeCp932(std::string_view utf8) {
  thread_local Converter encoder("CP932", "UTF-8");
  return encoder.Run(utf8);
}

std::optional<std::string> system::DecodeCp932(std::string_view cp932) {
  thread_local Converter decoder("UTF-8", "CP932");
  return decoder.Run(cp932);
}

std::string NativePathFromBytes(std::string_view cp932) {
  if (auto utf8 = TryFromCp932(cp932)) return std::move(*utf8);
  return std::string(cp932);
}

std::optional<Bytes> BytesFromNativeName(std::string_view name) {
  auto bytes = TryToCp932(name);
  if (!bytes || NativePathFromBytes(*bytes) != name) return std::nullopt;
  return bytes;
}

std::filesystem::path PathFromBytes(std::string_view cp932) {
  return std::filesystem::path(NativePathFromBytes(cp932));
}

}  // namespace orvane
