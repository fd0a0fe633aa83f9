// CP932 and paths on POSIX systems: glibc's iconv converter; names are UTF-8.
#include "text/cp932_system.h"

#include <iconv.h>

#include <algorithm>
#include <array>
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
  // One per thread, because a descriptor carries conversion state and cannot serve two calls at
  // once.
  thread_local Converter encoder("CP932", "UTF-8");
  return encoder.Run(utf8);
}

std::optional<std::string> system::DecodeCp932(std::string_view cp932) {
  thread_local Converter decoder("UTF-8", "CP932");
  return decoder.Run(cp932);
}

std::string NativePathFromBytes(std::string_view cp932) {
  const bool ascii = std::all_of(cp932.begin(), cp932.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(cp932);
  // A run names the same few paths again and again (each data file's some ten times): the last
  // ones converted are kept, so that the converter is not asked again for them.
  struct Converted {
    std::string cp932;
    std::string native;
  };
  constexpr std::size_t kKept = 16;
  constexpr std::size_t kLongestKept = 1024;
  thread_local std::array<Converted, kKept> recent;
  thread_local std::size_t next = 0;
  for (const Converted& path : recent) {
    if (!path.cp932.empty() && path.cp932 == cp932) return path.native;
  }
  auto utf8 = TryFromCp932(cp932);
  std::string native = utf8 ? std::move(*utf8) : std::string(cp932);
  if (cp932.size() <= kLongestKept) {
    recent[next] = {std::string(cp932), native};
    next = (next + 1) % kKept;
  }
  return native;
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
