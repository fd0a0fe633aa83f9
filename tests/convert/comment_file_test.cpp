#include "convert/comment_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "fixtures.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

using test::B;
using test::Blanks;

TEST(RacecourseShortNameTest, NamesCodesOneToTen) {
  const std::pair<Bytes, const char*> cases[] = {
      {"01", "札"}, {"02", "函"}, {"03", "福"}, {"04", "新"}, {"05", "東"}, {"06", "中"},
      {"07", "名"}, {"08", "京"}, {"09", "阪"}, {"10", "小"}, {" 5", "東"}, {"+5", "東"},
      {"5", "東"},  {"  ", ""},   {"00", ""},   {"11", ""},   {"-1", ""},   {"99", ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(RacecourseShortName(code), B(name)) << code;
}

TEST(RacecourseShortNameTest, CodeThatIsNoNumberThrows) {
  for (const Bytes code : {"5 ", "", "A1", " "}) {
    try {
      RacecourseShortName(code);
      ADD_FAILURE() << "no error for \"" << code << "\"";
    } catch (const Error& error) {
      EXPECT_EQ(error.Text(), B("'" + code + "' は数値ではありません"));
    }
  }
}

TEST(CommentFileNameTest, PrefixYearMeetingRacecourse) {
  EXPECT_EQ(CommentFileName(CommentKind::Prediction, "059931"), B("MD993東.DAT"));
  EXPECT_EQ(CommentFileName(CommentKind::Result, "059932"), B("MS993東.DAT"));
  EXPECT_EQ(CommentFileName(CommentKind::Prediction, "119931"), "MD993.DAT");
  EXPECT_EQ(CommentFileName(CommentKind::Result, "  9931"), "MS993.DAT");
  EXPECT_EQ(CommentFilePath("/data/VORTAN/", CommentKind::Prediction, "059931"),
            B("/data/VORTAN/MDATA") + kPathSeparator + B("MD993東.DAT"));
}

TEST(IsSafeMeetingKeyTest, RefusesSeparatorsAndControlBytesInTheNamePart) {
  EXPECT_TRUE(IsSafeMeetingKey("059931"));
  EXPECT_TRUE(IsSafeMeetingKey("05.. 1"));
  EXPECT_TRUE(IsSafeMeetingKey("/\\993\x01"));  // columns 1-2 and 6 are not part of the name
  EXPECT_TRUE(IsSafeMeetingKey(""));
  const Bytes unsafe[] = {"05/931",
                          "059\\31",
                          Bytes("05\0"
                                "931",
                                6),
                          "0599\x1F"
                          "1",
                          "05\x7F"
                          "931",
                          "05\x95\\"
                          "31"};
  for (const Bytes& key : unsafe) {
    EXPECT_FALSE(IsSafeMeetingKey(key)) << key;
  }
}

const Bytes kA = "0599311201";
const Bytes kB = "0599311202";

Lines LinesOf(const CommentFile& file) { return SplitLines(file.ToBytes()); }

TEST(CommentFileTest, FirstLineOfAKeyWins) {
  const Lines lines = {kA + "0first", kB + "1other", kA + "0second"};
  CommentFile file(lines);
  EXPECT_EQ(file.TakeComment("0599311203"), Blanks(60));
  EXPECT_EQ(LinesOf(file), lines);
  EXPECT_EQ(file.TakeComment(kA), "first");
  EXPECT_EQ(LinesOf(file), (Lines{kB + "1other", kA + "0second"}));
  EXPECT_EQ(file.TakeComment(kA), "second");
  EXPECT_EQ(file.TakeComment(kB), "other");
}

TEST(CommentFileTest, TakeGivesBytesTwelveToSeventyOneOrBlanks) {
  const Bytes long_comment = Bytes(60, 'c');
  CommentFile file({kA + "0" + Bytes(29, 'x'),         // a 40-byte line: 29 bytes, not padded
                    kB + "9" + long_comment + "tail",  // bytes after column 71 are not kept
                    "0599311203", "05993112"});
  EXPECT_EQ(file.TakeComment(kA), Bytes(29, 'x'));
  EXPECT_EQ(file.TakeComment(kB), long_comment);
  EXPECT_EQ(file.TakeComment("0599311203"), "");
  EXPECT_EQ(file.TakeComment("0599311204"), Blanks(60));
  // A key cut short by a short record only matches a line that is exactly that key.
  EXPECT_EQ(file.TakeComment("05993112"), "");
  EXPECT_EQ(file.ToBytes(), "");

  // The same into one buffer used again, as the import takes them: nothing of what it held
  // before stays, whatever the length of the line taken.
  const Bytes full = Bytes(30, 'f') + Bytes(30, 'g');
  const Bytes other = Bytes(60, 'h');
  const Bytes kC = "0599311205";
  const Bytes kD = "0599311206";
  CommentFile again({kC + "0" + full, kA + "0" + Bytes(29, 'x'), kB + "9" + long_comment + "tail",
                     kD + "1" + other, "0599311203"});
  const std::pair<Bytes, Bytes> takes[] = {
      {kC, full},  {kA, Bytes(29, 'x')},       {kB, long_comment},
      {kD, other}, {"0599311204", Blanks(60)}, {"0599311203", ""},
  };
  Bytes buffer(60, '?');
  for (const auto& [key, want] : takes) {
    again.TakeComment(key, buffer);
    EXPECT_EQ(buffer, want) << key;
  }
}

TEST(CommentFileTest, PutAppendsUnlessSixtyBlanks) {
  CommentFile file({kA + "0old"});
  file.PutComment(kB, '1', Blanks(60));
  file.PutComment(kB, '1', Blanks(59));
  file.PutComment(kA, '0', "new");
  EXPECT_EQ(LinesOf(file), (Lines{kA + "0old", kB + "1" + Blanks(59), kA + "0new"}));
  EXPECT_EQ(file.TakeComment(kA), "old");
  EXPECT_EQ(file.TakeComment(kA), "new");
  EXPECT_EQ(file.TakeComment(kA), Blanks(60));
}

TEST(CommentFileTest, LinesShorterThanTheKeyStayAndMatchOnlyThemselves) {
  CommentFile file({"", "0599", kA + "0x"});
  file.PutComment(kA, '0', "y");
  EXPECT_EQ(LinesOf(file), (Lines{"", "0599", kA + "0x", kA + "0y"}));
  EXPECT_EQ(file.TakeComment("0599"), "");
  EXPECT_EQ(LinesOf(file), (Lines{"", kA + "0x", kA + "0y"}));
  EXPECT_EQ(file.TakeComment(""), "");
  EXPECT_EQ(LinesOf(file), (Lines{kA + "0x", kA + "0y"}));
  EXPECT_EQ(file.TakeComment(kA), "x");
}

// Enough keys, some put in after the file was read, that the index has to grow several times;
// keys differ only in their last bytes, as a meeting's horses do.
TEST(CommentFileTest, EveryKeyIsFoundAfterTheIndexGrows) {
  const auto key = [](int i) {
    char text[11];
    std::snprintf(text, sizeof text, "059931%04d", i);
    return Bytes(text);
  };
  Lines lines;
  for (int i = 0; i < 300; ++i) lines.push_back(key(i) + "0read" + std::to_string(i));
  CommentFile file(lines);
  for (int i = 300; i < 3000; ++i) file.PutComment(key(i), '0', "put" + std::to_string(i));
  for (int i = 0; i < 3000; ++i)
    EXPECT_EQ(file.TakeComment(key(i)), (i < 300 ? "read" : "put") + std::to_string(i)) << i;
  EXPECT_EQ(file.ToBytes(), "");
}

// A roll back gives the lines as they were at the checkpoint, in their order, and finds them as
// then: lines taken out since come back, lines put in since go. Most lines were taken out before
// the checkpoint, so the checkpoint drops their bytes first.
TEST(CommentFileTest, RollBackGivesTheFileAsAtTheCheckpoint) {
  const Bytes gone = "0" + Bytes(40, 'g');
  CommentFile file(
      {kA + "0one", kB + "0two", kA + "0three", "0599311203" + gone, "0599311204" + gone});
  file.TakeComment("0599311203");
  file.TakeComment("0599311204");
  file.PutComment(kB, '0', "put");
  file.TakeComment(kB);
  const Lines atCheckpoint = {kA + "0one", kA + "0three", kB + "0put"};
  ASSERT_EQ(LinesOf(file), atCheckpoint);
  file.Checkpoint();
  EXPECT_EQ(file.TakeComment(kA), "one");
  EXPECT_EQ(file.TakeComment(kB), "put");
  file.PutComment(kA, '0', "new");
  EXPECT_EQ(file.TakeComment(kA), "three");
  file.RollBack();
  EXPECT_EQ(LinesOf(file), atCheckpoint);
  EXPECT_EQ(file.TakeComment(kA), "one");
  EXPECT_EQ(file.TakeComment(kA), "three");
  EXPECT_EQ(file.TakeComment(kB), "put");
}

// TakeBytes gives what ToBytes gives, whether the lines put in are all the file or not.
TEST(CommentFileTest, TakeBytesGivesTheBytesOfToBytes) {
  const auto check = [](const CommentFile& file, const Bytes& want) {
    EXPECT_EQ(file.ToBytes(), want);
    CommentFile copy = file;
    EXPECT_EQ(std::move(copy).TakeBytes(), want);
  };
  CommentFile file({kA + "0one", kB + "0two"});
  file.TakeComment(kA);
  file.PutComment(kA, '0', "new");
  check(file, kB + "0two\r\n" + kA + "0new\r\n");
  file.TakeComment(kB);
  file.PutComment(kB, '0', "put");
  check(file, kA + "0new\r\n" + kB + "0put\r\n");
  file.TakeComment(kA);
  file.PutComment(kA, '0', Blanks(60));
  check(file, kB + "0put\r\n");
  file.Checkpoint();
  file.TakeComment(kB);
  file.PutComment(kB, '0', "again");
  check(file, kB + "0again\r\n");
  file.RollBack();
  check(file, kB + "0put\r\n");
  check(CommentFile(), "");
}

}  // namespace
}  // namespace orvane
