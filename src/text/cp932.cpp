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

// Every substitute begins with one of these lead bytes, so that the table is searched only there.
bool MayStartSubstitute(unsigned char b) {
  return b == 0xC2 || b == 0xE2 || b == 0xE3 || b == 0xEF;
}

const Substitute* SubstituteAt(std::string_view utf8, std::size_t i) {
  if (!MayStartSubstitute(static_cast<unsigned char>(utf8[i]))) return nullptr;
  for (const Substitute& s : kSubstitutes) {
    if (s.utf8[0] == utf8[i] && utf8.substr(i).starts_with(s.utf8)) return &s;
  }
  return nullptr;
}

bool IsAscii(unsigned char b) { return b < 0x80; }

// The end of the run of ASCII bytes that starts at i.
std::size_t AsciiRunEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && IsAscii(static_cast<unsigned char>(s[i]))) ++i;
  return i;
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

// Index just past the last separator that is a character of its own, or 0. Looked for from the
// end: a byte that is no lead byte ends a character (its own or the one it is the second byte of),
// and the bytes after it that can be lead bytes pair up from there, so that a byte after an odd
// number of them is the second byte of a character.
std::size_t AfterLastSeparator(std::string_view s) {
  for (std::size_t p = s.size(); p-- > 0;) {
    if (!IsSeparatorChar(s, p)) continue;
    std::size_t leads = 0;
    while (leads < p && IsLeadByte(static_cast<unsigned char>(s[p - 1 - leads]))) ++leads;
    if (leads % 2 == 0) return p + 1;
  }
  return 0;
}

}  // namespace

// Both converters read and write 0x00-0x7F as U+0000-U+007F (0x5C is the backslash and 0x7E the
// tilde, both ways; the text tests hold both systems to it), so ASCII is copied as it is and only
// the runs between go through the system's converter. A byte below 0x80 is never part of a longer
// UTF-8 character, nor the first byte of a CP932 one, and neither encoding has shift states, so a
// run converts as it would within the whole text.
std::optional<Bytes> TryToCp932(std::string_view utf8) {
  Bytes out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t asciiEnd = AsciiRunEnd(utf8, i);
    out.append(utf8, i, asciiEnd - i);
    // The substitutes are whole UTF-8 sequences, so a match never starts inside another character.
    const Substitute* s = nullptr;
    std::size_t end = asciiEnd;
    while (end < utf8.size() && !IsAscii(static_cast<unsigned char>(utf8[end])) &&
           !(s = SubstituteAt(utf8, end))) {
      ++end;
    }
    if (end > asciiEnd) {
      auto run = system::EncodeCp932(utf8.substr(asciiEnd, end - asciiEnd));
      if (!run) return std::nullopt;
      out += *run;
    }
    if (s) {
      if (s->cp932.empty()) return std::nullopt;
      out += s->cp932;
      end += s->utf8.size();
    }
    i = end;
  }
  return out;
}

Bytes ToCp932(std::string_view utf8) {
  auto r = TryToCp932(utf8);
  if (!r) throw std::logic_error("text has no CP932 form: " + std::string(utf8));
  return *r;
}

std::optional<std::string> TryFromCp932(std::string_view cp932) {
  // As in TryToCp932; a run of other characters ends before a byte below 0x80 that is a
  // character of its own, never before the trail byte of a double-byte one (0x40-0x7E).
  std::string out;
  out.reserve(cp932.size());
  for (std::size_t i = 0; i < cp932.size();) {
    const std::size_t asciiEnd = AsciiRunEnd(cp932, i);
    out.append(cp932, i, asciiEnd - i);
    std::size_t end = asciiEnd;
    while (end < cp932.size() && !IsAscii(static_cast<unsigned char>(cp932[end]))) {
      if (IsRefusedSingleByte(static_cast<unsigned char>(cp932[end]))) return std::nullopt;
      end += CharLength(cp932, end);
    }
    if (end > asciiEnd) {
      auto run = system::DecodeCp932(cp932.substr(asciiEnd, end - asciiEnd));
      if (!run) return std::nullopt;
      out += *run;
    }
    i = end;
  }
  return out;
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
