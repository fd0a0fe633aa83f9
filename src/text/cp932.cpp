#include "text/cp932.h"

#include <array>
#include <stdexcept>

#include "text/cp932_system.h"

namespace orvane {
namespace {

// Where the system converters differ, one behaviour is chosen for both; the text tests pin it over
// every code. glibc also takes nine characters in their JIS X 0208 reading (an input method on
// Linux types U+301C for 〜, U+2212 for −) that code page 932 refuses: they are taken on both, as
// the CP932 code of the character they stand for. A path holding one still has no CP932 form,
// since its bytes would read back as another name (BytesFromPath). Code page 932 also writes
// U+0080 and the private-use U+F8F0..U+F8F3 as the single bytes 0x80, 0xA0, 0xFD..0xFF; these are
// no text in a data file and are refused on both, both ways.
struct Substitute {
  std::string_view utf8;
  std::string_view cp932;  // empty: refused
};
constexpr std::array kSubstitutes{
    Substitute{"\u00A2", "\x81\x91"}, Substitute{"\u00A3", "\x81\x92"},
    Substitute{"\u00A5", "\x5C"},     Substitute{"\u00AC", "\x81\xCA"},
    Substitute{"\u2014", "\x81\x5C"}, Substitute{"\u2016", "\x81\x61"},
    Substitute{"\u203E", "\x7E"},     Substitute{"\u2212", "\x81\x7C"},
    Substitute{"\u301C", "\x81\x60"}, Substitute{"\u0080", ""},
    Substitute{"\uF8F0", ""},         Substitute{"\uF8F1", ""},
    Substitute{"\uF8F2", ""},         Substitute{"\uF8F3", ""},
};

// The single bytes that code page 932 may read as U+0080 and U+F8F0..U+F8F3 (see above).
bool IsRefusedSingleByte(unsigned char b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

// The length of the CP932 character that starts at i: 2 for a lead byte with a byte after it.
std::size_t CharLength(std::string_view s, std::size_t i) {
  return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

bool HasRefusedSingleByte(std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size(); i += CharLength(cp932, i)) {
    if (IsRefusedSingleByte(static_cast<unsigned char>(cp932[i]))) return true;
  }
  return false;
}

const Substitute* SubstituteAt(std::string_view utf8, std::size_t i) {
  for (const Substitute& s : kSubstitutes) {
    if (utf8.substr(i).starts_with(s.utf8)) return &s;
  }
  return nullptr;
}

// Index of the first byte of the last character of a non-empty CP932 string.
std::size_t LastCharStart(std::string_view s) {
  std::size_t i = 0, last = 0;
  while (i < s.size()) {
    last = i;
    i += CharLength(s, i);
  }
  return last;
}

bool IsSeparatorChar(std::string_view s, std::size_t i) { return s[i] == '/' || s[i] == '\\'; }

// Index just past the last separator that is a character of its own, or 0.
std::size_t AfterLastSeparator(std::string_view s) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) {
    if (CharLength(s, i) == 1 && IsSeparatorChar(s, i)) after = i + 1;
  }
  return after;
}

}  // namespace

std::optional<Bytes> TryToCp932(std::string_view utf8) {
  // The substitutes are whole UTF-8 sequences, so a match never starts inside another character.
  Bytes out;
  std::size_t runStart = 0;
  auto flushRun = [&](std::size_t end) {
    if (end == runStart) return true;
    auto run = system::EncodeCp932(utf8.substr(runStart, end - runStart));
    if (run) out += *run;
    return run.has_value();
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const Substitute* s =
        static_cast<unsigned char>(utf8[i]) < 0x80 ? nullptr : SubstituteAt(utf8, i);
    if (!s) {
      ++i;
      continue;
    }
    if (s->cp932.empty() || !flushRun(i)) return std::nullopt;
    out += s->cp932;
    i += s->utf8.size();
    runStart = i;
  }
  if (!flushRun(utf8.size())) return std::nullopt;
  return out;
}

Bytes ToCp932(std::string_view utf8) {
  auto r = TryToCp932(utf8);
  if (!r) throw std::logic_error("text has no CP932 form: " + std::string(utf8));
  return *r;
}

std::optional<std::string> TryFromCp932(std::string_view cp932) {
  if (HasRefusedSingleByte(cp932)) return std::nullopt;
  return system::DecodeCp932(cp932);
}

std::string FromCp932(std::string_view cp932) {
  if (auto whole = TryFromCp932(cp932)) return std::move(*whole);
  // Character by character: a sequence that is no character shows as U+FFFD and costs one byte,
  // so that a bad lead byte does not swallow the character after it.
  std::string out;
  for (std::size_t i = 0; i < cp932.size();) {
    const std::size_t length = CharLength(cp932, i);
    if (auto one = TryFromCp932(cp932.substr(i, length))) {
      out += *one;
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

std::optional<Bytes> BytesFromPath(const std::filesystem::path& path) {
  // Some characters share a CP932 form with another; such a name would come back as a
  // different path, so it counts as having no CP932 form.
  std::optional<Bytes> bytes;
  try {
    bytes = TryToCp932(Utf8FromPath(path));
  } catch (const std::exception&) {
    return std::nullopt;  // a Windows name that is no valid UTF-16
  }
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

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (lower(x) != lower(y)) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace orvane
