#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "text/bytes.h"
#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/integer.h"
#include "text/large_buffer.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

TEST(Columns, ReturnsWhatTheLineHolds) {
  struct Case {
    const char* line;
    int first, last;
    const char* want;
  } cases[] = {
      {"abcdef", 1, 3, "abc"}, {"abcdef", 4, 9, "def"}, {"abcdef", 7, 9, ""},
      {"abcdef", 6, 6, "f"},   {"", 1, 2, ""},          {"abcdef", 3, 2, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Columns(c.line, c.first, c.last), c.want)
        << c.line << " " << c.first << "-" << c.last;
  }
  EXPECT_EQ(Field("abcdef", 2, 3), "bcd");
}

TEST(ParseInt, LeadingBlanksSignDigitsWithin32Bits) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> want;
  } cases[] = {
      {"0", 0},
      {"  +7", 7},
      {"-0", 0},
      {" 8", 8},
      {"08", 8},
      {"-3", -3},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {" 7 ", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"A", std::nullopt},
      {"7\t", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TryParseInt(c.text), c.want) << '"' << c.text << '"';
}

TEST(ParseInt, ErrorCarriesTheText) {
  try {
    ParseInt(" 7 ");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), ToCp932("' 7 ' は数値ではありません"));
    EXPECT_EQ(e.Utf8(), "' 7 ' は数値ではありません");
  }
  EXPECT_EQ(IntToText(-75), "-75");
}

TEST(Messages, PlatformErrorTextsAreExactCp932) {
  EXPECT_EQ(CannotCreateError("C:\\a.ini").Text(),
            "\xCC\xA7\xB2\xD9 C:\\a.ini "
            "\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1");
  EXPECT_EQ(CannotOpenError("x").Utf8(), "ﾌｧｲﾙ x は開けません");
  EXPECT_EQ(ListIndexError(23).Utf8(), "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (23)");
  EXPECT_EQ(FromCp932(msg::FirstStart()).find('\r'), std::string::npos);
  EXPECT_NE(msg::FirstStart().back(), '\n');
}

// The language of the command lines' own texts by the locale's name; each text has both.
TEST(Messages, CommandLineTextsInTheLocalesLanguage) {
  using enum msg::CliLanguage;
  const std::pair<const char*, msg::CliLanguage> locales[] = {
      {"ja", Japanese},
      {"ja_JP", Japanese},
      {"ja_JP.UTF-8", Japanese},
      {"ja_JP.eucJP", Japanese},
      {"ja.SJIS", Japanese},
      {"ja@cjknarrow", Japanese},
      {"", English},
      {"C", English},
      {"POSIX", English},
      {"C.UTF-8", English},
      {"en_US.UTF-8", English},
      {"jam", English},
      {"j", English},
      {"de_DE.UTF-8", English},
  };
  for (const auto& [locale, language] : locales)
    EXPECT_EQ(msg::LanguageOfLocale(locale), language) << locale;
  for (int i = 0; i < msg::kCliTextCount; ++i) {
    const auto text = static_cast<msg::CliText>(i);
    const Bytes& english = msg::CliMessage(text, English);
    const Bytes& japanese = msg::CliMessage(text, Japanese);
    EXPECT_FALSE(english.empty()) << i;
    EXPECT_NE(english, japanese) << i;
    EXPECT_EQ(english.find("%s") == Bytes::npos, japanese.find("%s") == Bytes::npos) << i;
  }
  for (int i = 0; i < msg::kCliHelpCount; ++i) {
    const auto piece = static_cast<msg::CliHelp>(i);
    EXPECT_FALSE(msg::CliHelpMessage(piece, English).empty()) << i;
    EXPECT_NE(msg::CliHelpMessage(piece, English), msg::CliHelpMessage(piece, Japanese)) << i;
  }
}

TEST(Cp932, EncodesAndDecodesAtTheEdges) {
  EXPECT_EQ(ToCp932("表ソ　？"), "\x95\x5C\x83\x5C\x81\x40\x81\x48");
  EXPECT_EQ(FromCp932("\x95\x5C"), "表");
  EXPECT_FALSE(TryToCp932("\xF0\x9F\x90\x8E"));  // a horse emoji has no CP932 form
  EXPECT_FALSE(TryFromCp932("\x81"));            // a lone lead byte
  EXPECT_EQ(FromCp932("a\x81"), "a\xEF\xBF\xBD");
}

TEST(Cp932, TrailingSeparatorLooksAtWholeCharacters) {
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  const Bytes separator(1, kPathSeparator);
  EXPECT_EQ(WithTrailingSeparator("/home/u"), "/home/u" + separator);
  EXPECT_EQ(WithTrailingSeparator("/home/u/"), "/home/u/");
  EXPECT_EQ(WithTrailingSeparator(ToCp932("/data/表")), ToCp932("/data/表") + separator);
  EXPECT_EQ(WithTrailingSeparator(ToCp932("/data/ソ")), ToCp932("/data/ソ") + separator);
  EXPECT_EQ(NamePart(ToCp932("/d/表/KYA1.lzh")), "KYA1.lzh");
  EXPECT_EQ(NamePart(ToCp932("/d/表")), ToCp932("表"));
  EXPECT_EQ(FolderPart(ToCp932("/d/表/K.txt")), ToCp932("/d/表/"));
  // Bytes that can be lead bytes pair up: after two, 0x5C is a separator, after three it is not.
  EXPECT_EQ(NamePart("/d/\x81\x81\\x"), "x");
  EXPECT_EQ(NamePart("/d/\x81\x81\x81\\x"), "\x81\x81\x81\\x");
  EXPECT_EQ(FolderPart("a\x95\\/\x88\x9F\x95\\"), "a\x95\\/");
}

TEST(Cp932, SameNameIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"KYA061215.txt", "kya061215.TXT", true},
      {"KYA061215.txt", "KYA061215.txt ", false},
      {"KYA\x83\x41.txt", "KYA\x83\x41.TXT", true},   // ア
      {"KYA\x83\x41.txt", "KYA\x83\x61.txt", false},  // ア and ヂ: a trail byte is no letter
      {"\x82\x60", "\x82\x81", false},                // full-width Ａ and ａ
      {"\x95\x5C", "\x95/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(Cp932, PathsRoundTrip) {
  const Bytes name = ToCp932("/tmp/競馬/MD993東.DAT");
  EXPECT_EQ(PathFromBytes(name), PathFromUtf8("/tmp/競馬/MD993東.DAT"));
  EXPECT_EQ(Utf8FromPath(PathFromBytes(name)), "/tmp/競馬/MD993東.DAT");
  EXPECT_EQ(BytesFromPath(PathFromBytes(name)), name);
  EXPECT_FALSE(BytesFromPath(PathFromUtf8("/tmp/\xF0\x9F\x90\x8E")));
  // U+2016 is written as the CP932 code that reads back as U+2225: another file's name.
  EXPECT_FALSE(
      BytesFromPath(PathFromUtf8("/tmp/a\xE2\x80\x96"
                                 "b")));
}

// A full path as the standard library sees one on each system, found without making the path.
TEST(Cp932, FullPathIsWhatTheStandardLibrarySays) {
  struct Case {
    Bytes path;
    bool posix;    // full on POSIX systems
    bool windows;  // full on Windows
  };
  const Case cases[] = {
      {"/", true, false},
      {"/home/u/MDATA/", true, false},
      {"//server/share", true, false},
      {"relative/MDATA", false, false},
      {"./MDATA", false, false},
      {"", false, false},
      {"C:\\data", false, true},
      {"C:/data", false, true},
      {"C:data", false, false},
      {"\\data", false, false},
      {"\\\\server\\share", false, false},  // a UNC name: not full to mingw-w64's library
      {ToCp932("表/x"), false, false},      // 0x95 0x5C: the 0x5C is no separator
      {ToCp932("/表\\x"), true, false},
      {"\x95/", false, false},
      {"/\xFF\x80", true, false},  // no CP932: the bytes as they are
  };
#ifdef _WIN32
  constexpr bool kWindows = true;
#else
  constexpr bool kWindows = false;
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(IsFullPath(c.path), kWindows ? c.windows : c.posix) << c.path;
    EXPECT_EQ(IsFullPath(c.path), PathFromBytes(c.path).is_absolute()) << c.path;
  }
}

// Against xxhsum -H64: each length reaches another part of the algorithm (no 32-byte stripe; a
// stripe with 4 + 3 bytes after it; a stripe with 8 + 4 + 1).
TEST(ContentChecksum, IsXxh64AsXxhsumPrintsIt) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "ef46db3751d8e999"},
      {"abc", "44bc2cf5ad770999"},
      {"0123456789abcdefghijklmnopqrstuvwxyzABC", "16ad2d8a60ad5bc2"},
      {"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHI", "35e383e3c2406cf2"},
  };
  for (const auto& [data, checksum] : cases) EXPECT_EQ(ContentChecksum(data), checksum) << data;
}

// Pieces that end inside a stripe, span several, or are empty, and inputs below and above one
// stripe: the same checksum as of the bytes joined.
TEST(ContentChecksum, InPiecesIsTheSameAsWhole) {
  Bytes data;
  for (int i = 0; i < 200; ++i) data += static_cast<char>('A' + i * 7 % 53);
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{31}, std::size_t{32},
                                 std::size_t{33}, std::size_t{200}}) {
    const std::string_view whole(data.data(), size);
    for (const std::size_t piece : {1, 3, 7, 31, 32, 45, 200}) {
      ContentChecksummer checksummer;
      for (std::size_t at = 0; at < size; at += piece) {
        checksummer.Add({});
        checksummer.Add(whole.substr(at, piece));
      }
      EXPECT_EQ(checksummer.Finish(), ContentChecksum(whole)) << size << " in " << piece;
    }
  }
}

TEST(SplitLines, EveryBreakEndsALineAndTheLastAddsNone) {
  struct Case {
    std::string data;
    Lines want;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {" a \r\n", {" a "}},
      // One kind of break long before the other: each is found again only once passed.
      {"a\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
      {"a\rb\rc\r\nd\ne", {"a", "b", "c", "d", "e"}},
      {"\r", {""}},
      {"a\r\n\r", {"a", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitLines(c.data), c.want) << testing::PrintToString(c.data);
  EXPECT_EQ(JoinLines({"a", "", " "}), "a\r\n\r\n \r\n");
}

// Breaks of every kind at every place: the same lines as a split byte by byte, as lines, views and
// places.
TEST(SplitLines, AnyMixOfBreaksGivesTheLinesOfASplitByteByByte) {
  const auto byteByByte = [](const std::string& data) {
    Lines lines;
    Bytes line;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (data[i] != '\r' && data[i] != '\n') {
        line += data[i];
        continue;
      }
      lines.push_back(line);
      line.clear();
      if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  };
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Breaks dense, sparse enough that lines run past the 16 bytes the split scans at a time, and
  // sparser still, past the 64 bytes it first tests at once.
  const std::string sparse = std::string(120, 'a') + "\r\n";
  const std::string_view mixes[] = {"ab\r\n", "abababababababababababababababab\r\n", sparse};
  for (int n = 0; n < 3000; ++n) {
    const std::string_view mix = mixes[n % 3];
    std::string data(next() % 400, 'a');
    for (char& c : data) c = mix[next() % mix.size()];
    EXPECT_EQ(SplitLines(data), byteByByte(data)) << testing::PrintToString(data);
    const auto views = SplitLineViews(data);
    EXPECT_EQ(Lines(views.begin(), views.end()), byteByByte(data));
    Lines spanned;
    for (const LineSpan& span : SplitLineSpans(data))
      spanned.push_back(data.substr(span.offset, span.size));
    EXPECT_EQ(spanned, byteByByte(data));
  }
}

TEST(LineFiles, WriteReplacesWholeAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const Bytes path = dir.folder() + "f.DAT";
  EXPECT_FALSE(ReadLinesIfExists(path));
  EXPECT_THROW(ReadLines(path), Error);
  WriteLines(path, {"old", "lines"});
  WriteLines(path, {"x"});
  EXPECT_EQ(test::ReadAll(PathFromBytes(path)), "x\r\n");
  EXPECT_EQ(ReadLinesIfExists(path), Lines{"x"});
  WriteLines(path, {});
  EXPECT_EQ(test::ReadAll(PathFromBytes(path)), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(LineFiles, AReadOnlyFileIsNotReplaced) {
  test::TempDir dir;
  const Bytes path = dir.folder() + "f.DAT";
  WriteLines(path, {"old"});
  // On Windows this sets the read-only attribute.
  std::filesystem::permissions(PathFromBytes(path),
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  try {
    WriteLines(path, {"new"});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Utf8(), "ﾌｧｲﾙ " + path + " を作成できません");
  }
  EXPECT_EQ(test::ReadAll(PathFromBytes(path)), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A file is split as it is read, 64 KiB at a time: lines, a CR LF and a long line that run across
// the pieces come out as SplitLines makes them of the whole file.
TEST(LineFiles, ReadingSplitsAcrossPiecesAsTheWholeFile) {
  const std::size_t piece = 65536;
  const std::string contents[] = {
      std::string(piece - 1, 'a') + "\r\nb",  // CR ends a piece, LF begins one
      std::string(piece - 1, 'a') + "\rb",    // a lone CR there
      std::string(piece - 2, 'a') + "\r\n" + std::string(10, 'c'),  // CR LF at the piece's end
      "x\n" + std::string(3 * piece, 'l') + "\ry\r",                // one line over three pieces
      std::string(2 * piece, 'z'),                                  // no break at all
      std::string(4 * piece + 3, 'w'),  // beyond one step of ReadFileIfExists (256 KiB)
      std::string(std::size_t{3} << 20, 'm') + "\r\n",  // a LargeBuffer mapped on its own
  };
  test::TempDir dir;
  const Bytes path = dir.folder() + "f.txt";
  for (const std::string& data : contents) {
    WriteFileBytes(path, data);
    EXPECT_EQ(ReadLines(path), SplitLines(data)) << data.size();
    // The checksums taken as the pieces are read are those of the whole.
    Bytes checksum;
    EXPECT_EQ(ReadFileIfExists(path, &checksum)->data, data);
    EXPECT_EQ(checksum, ContentChecksum(data)) << data.size();
    Bytes largeChecksum;
    const auto large = ReadLargeFileIfExists(path, &largeChecksum);
    ASSERT_TRUE(large);
    EXPECT_EQ(std::string_view(large->data.data(), large->data.size()), data);
    EXPECT_EQ(largeChecksum, checksum);
    EXPECT_EQ(large->stamp.size, data.size());
    const auto read = ChecksumFileIfExists(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->checksum, ContentChecksum(data)) << data.size();
    EXPECT_EQ(read->size, data.size());
  }
  EXPECT_FALSE(ChecksumFileIfExists(dir.folder() + "none.txt"));
  EXPECT_FALSE(ReadLargeFileIfExists(dir.folder() + "none.txt"));
}

// A LargeBuffer keeps its first bytes as it grows from the heap into a mapping of its own, within
// that mapping and beyond it, shrinks, and moves.
TEST(LargeBuffer, KeepsItsBytesAcrossResizesAndMoves) {
  LargeBuffer buffer;
  std::size_t written = 0;  // bytes i < written hold static_cast<char>(i * 7)
  const auto holds = [](const LargeBuffer& b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (b.data()[i] != static_cast<char>(i * 7)) return false;
    }
    return true;
  };
  const std::size_t sizes[] = {0,       10,        (1 << 20) - 1, 1 << 20, (3 << 20) + 5,
                               3 << 20, (7 << 20), 100,           0,       5 << 20};
  for (const std::size_t size : sizes) {
    buffer.resize(size);
    ASSERT_EQ(buffer.size(), size);
    written = std::min(written, size);
    ASSERT_TRUE(holds(buffer, written)) << size;
    for (; written < size; ++written) buffer.data()[written] = static_cast<char>(written * 7);
  }
  LargeBuffer moved(std::move(buffer));
  EXPECT_EQ(moved.size(), std::size_t{5} << 20);
  EXPECT_TRUE(holds(moved, moved.size()));
  LargeBuffer assigned(10);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.size(), std::size_t{5} << 20);
  EXPECT_TRUE(holds(assigned, assigned.size()));
  // Bringing pages in is advice only: what they hold stays, on the heap and in a mapping alike.
  BringInForWriting(assigned.data() + 1, assigned.size() - 1);
  EXPECT_TRUE(holds(assigned, assigned.size()));
  Bytes heap(300000, 'h');
  BringInForWriting(heap.data() + 3, heap.size() - 3);
  EXPECT_EQ(heap, Bytes(300000, 'h'));
}

TEST(LineFiles, FailedWriteKeepsTheOldFileAndNamesThePath) {
  test::TempDir dir;
  const Bytes missingFolder = dir.folder() + "MDATA/f.DAT";
  try {
    WriteLines(missingFolder, {"a"});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Utf8(), "ﾌｧｲﾙ " + missingFolder + " を作成できません");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "MDATA"));

  // A target that is a folder cannot be replaced; nothing is left behind.
  std::filesystem::create_directory(dir.path() / "busy");
  EXPECT_THROW(WriteLines(dir.folder() + "busy", {"a"}), Error);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace orvane
