// CP932 and paths on Windows: the system's code page 932, which the data program itself uses;
// names are UTF-16, made from the CP932 bytes directly, never through the process's narrow code
// page.
#include "text/cp932_system.h"

#include <windows.h>

#include "text/cp932.h"

namespace orvane {

const char kPathSeparator = '\\';

namespace {

constexpr UINT kCp932 = 932;

int Size(std::string_view s) { return static_cast<int>(s.size()); }

// Text in a code page (932 or UTF-8) to UTF-16; nothing when a byte sequence is no character.
std::optional<std::wstring> ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return std::wstring();
  const int n =
      ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), Size(text), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), Size(text), wide.data(),
                            n) != n) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::wstring> Widen(std::string_view cp932) { return ToWide(kCp932, cp932); }

// UTF-16 to CP932 without best-fit guesses: a character with no CP932 code of its own refuses.
std::optional<Bytes> Narrow(std::wstring_view wide) {
  if (wide.empty()) return Bytes();
  const int length = static_cast<int>(wide.size());
  BOOL guessed = FALSE;
  const int n = ::WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                      nullptr, &guessed);
  if (n <= 0 || guessed) return std::nullopt;
  Bytes out(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), n,
                            nullptr, &guessed) != n ||
      guessed) {
    return std::nullopt;
  }
  return out;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::optional<Bytes> system::EncodeCp932(std::string_view utf8) {
  auto wide = ToWide(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  return Narrow(*wide);
}

std::optional<std::string> system::DecodeCp932(std::string_view cp932) {
  auto wide = Widen(cp932);
  if (!wide) return std::nullopt;
  return Utf8FromWide(*wide);
}

std::filesystem::path PathFromBytes(std::string_view cp932) {
  if (TryFromCp932(cp932)) return std::filesystem::path(*Widen(cp932));
  // CP932 has no U+FFFD of its own, so each one FromCp932 puts in stands for a bad byte.
  const std::string shown = FromCp932(cp932);
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string utf8;
  for (std::size_t i = 0; i < shown.size();) {
    const bool bad = std::string_view(shown).substr(i).starts_with(kReplacement);
    utf8 += bad ? '?' : shown[i];
    i += bad ? kReplacement.size() : 1;
  }
  return PathFromUtf8(utf8);
}

}  // namespace orvane
