// The CP932 converter over every code, the same on both systems. Linux converts with glibc's iconv
// and Windows with code page 932; where those differ, cp932.cpp chooses one behaviour. These tests
// pin the whole table, so that any remaining difference between the two builds (or a change of
// either system's converter) shows up.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "text/cp932.h"
#include "text/cp932_system.h"

namespace orvane {
namespace {

std::string Hex(std::string_view bytes) {
  std::string out;
  char buffer[4];
  for (const unsigned char b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    out += buffer;
  }
  return out;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// One line per code that converts: "D <cp932> <utf-8>" for every one- and two-byte code read,
// "E <utf-8> <cp932>" for every character written (all of the BMP but the surrogates, which is
// every character the settings dialog can take that CP932 could hold, and a few beyond it).
std::string Table() {
  std::string table;
  auto decode = [&](const std::string& code) {
    if (auto utf8 = TryFromCp932(code)) table += "D " + Hex(code) + " " + Hex(*utf8) + "\n";
  };
  for (int a = 0; a < 0x100; ++a) decode(std::string(1, static_cast<char>(a)));
  for (int a = 0x81; a <= 0xFC; ++a) {
    if (a == 0xA0) a = 0xE0;  // 0xA0..0xDF are single-byte codes, not lead bytes
    for (int b = 0x40; b <= 0xFC; ++b) decode({static_cast<char>(a), static_cast<char>(b)});
  }
  auto encode = [&](char32_t c) {
    const std::string utf8 = Utf8Of(c);
    if (auto cp932 = TryToCp932(utf8)) table += "E " + Hex(utf8) + " " + Hex(*cp932) + "\n";
  };
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) encode(c);
  }
  for (char32_t c : {U'\U0001F40E', U'\U00020B9F', U'\U0010FFFF'}) encode(c);
  return table;
}

// The committed table, without its comment lines, keyed by direction and code.
std::map<std::string, std::string> Rows(std::istream& in) {
  std::map<std::string, std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.rfind(' ');
    rows[line.substr(0, space)] = line.substr(space + 1);
  }
  return rows;
}

// cp932_table.txt: the 396 characters that two codes read as (the NEC and IBM duplicates) are
// written one way only, and the nine characters taken in their JIS reading are written but never
// read. A failure names each code that reads or writes otherwise.
TEST(Cp932Table, EveryCodeConvertsAsTheCommittedTable) {
  std::ifstream file(ORVANE_TEST_DATA "/cp932_table.txt");
  ASSERT_TRUE(file) << "no cp932_table.txt";
  const auto expected = Rows(file);
  std::istringstream table(Table());
  const auto actual = Rows(table);
  int differences = 0;
  for (const auto& [code, value] : expected) {
    const auto found = actual.find(code);
    const std::string got = found == actual.end() ? "nothing" : found->second;
    if (got != value && ++differences <= 50)
      ADD_FAILURE() << code << " gives " << got << ", the table says " << value;
  }
  for (const auto& [code, value] : actual) {
    if (!expected.contains(code) && ++differences <= 50)
      ADD_FAILURE() << code << " gives " << value << ", the table says nothing";
  }
  if (differences > 0) {
    std::ofstream("cp932_table.txt", std::ios::binary) << Table();
    ADD_FAILURE() << "codes that differ: " << differences
                  << "; this system's table is in cp932_table.txt in the working folder";
  }
}

TEST(Cp932Table, ChosenWhereTheSystemsDiffer) {
  struct Case {
    const char* utf8;
    std::optional<Bytes> cp932;
  };
  const Case cases[] = {
      // Taken in their JIS reading, as Linux input methods type them.
      {"\u301C", "\x81\x60"},
      {"\u2212", "\x81\x7C"},
      {"\u2014", "\x81\x5C"},
      {"\u2016", "\x81\x61"},
      {"\u00A2", "\x81\x91"},
      {"\u00A3", "\x81\x92"},
      {"\u00AC", "\x81\xCA"},
      {"\u00A5", "\x5C"},
      {"\u203E", "\x7E"},
      // Code page 932's single bytes for a control and private-use characters: refused.
      {"\u0080", std::nullopt},
      {"\uF8F0", std::nullopt},
      {"\uF8F3", std::nullopt},
      // In the middle of other text, too.
      {"a\u301Cb",
       "a\x81\x60"
       "b"},
      {"a\uF8F1b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TryToCp932(c.utf8), c.cp932) << Hex(c.utf8);
  for (const char* code : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF", "a\x80"}) {
    EXPECT_FALSE(TryFromCp932(code)) << Hex(code);
  }
  // A bad byte shows as U+FFFD and costs one byte only.
  EXPECT_EQ(FromCp932("\x80\x95\x5C\x81"), "\uFFFD表\uFFFD");
  EXPECT_EQ(FromCp932("\x81\x20x"), "\uFFFD x");
}

// ASCII is copied without the system's converter, which must agree: every byte below 0x80, the
// backslash 0x5C and the tilde 0x7E included, is the same character both ways.
TEST(Cp932Table, TheSystemReadsAndWritesAsciiAsItIs) {
  std::string all;
  for (int b = 0; b < 0x80; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(system::EncodeCp932(one), one) << Hex(one);
    EXPECT_EQ(system::DecodeCp932(one), one) << Hex(one);
    all += one;
  }
  EXPECT_EQ(system::EncodeCp932(all), all);
  EXPECT_EQ(system::DecodeCp932(all), all);
}

// Text with ASCII between other characters converts as the system converts it whole, or fails as
// it does: a trail byte in the ASCII range (0x5C of 表 and ソ, 0x7E), a lead byte without its
// trail byte, a trail byte that is none, a UTF-8 sequence cut short by ASCII.
TEST(Cp932Table, AsciiBetweenOtherCharactersConvertsAsTheWholeText) {
  for (const std::string_view cp932 : {
           "\\\x95\\\\a\x83\\~\x81\x7E/",  // \表\aソ~×/
           "MD261\x94\x9F.DAT",
           "\xB1\xB2"
           "a\xB3",       // half-width katakana
           "a\x81",       // a lone lead byte at the end
           "a\x81\x20x",  // a lead byte before a blank
           "\x81\x7F",    // 0x7F is no trail byte
           "",
       }) {
    EXPECT_EQ(TryFromCp932(cp932), system::DecodeCp932(cp932)) << Hex(cp932);
  }
  for (const std::string_view utf8 : {
           "\\\u8868\\a\u30BD~\u00D7/", "MD261\u51FD.DAT", "\uFF71a\uFF72",
           "a\xE3\x81",       // cut short at the end
           "a\xE3\x81z\x81",  // cut short by ASCII
           "\x80z",           // a continuation byte alone
           "\U0001F40Ea",     // no CP932 form
       }) {
    EXPECT_EQ(TryToCp932(utf8), system::EncodeCp932(utf8)) << Hex(utf8);
  }
}

}  // namespace
}  // namespace orvane
