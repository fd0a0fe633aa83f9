/*
 * Checks the conversion of short codes into CP932 text taken from tables in the settings. A
 * formatter gets the settings and a code, and answers with a fixed-width entry, a question-mark
 * marker for a blank or too high code, or an Error when the code is no number. The case list
 * drives one parameterized test on default settings. The later tests spell markers as raw bytes,
 * collect codes that must throw, and edit tables to show how entries are cut. FormatLsRating
 * stands apart: it takes no settings and is tested alone.
 */
#include "convert/formatters.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "text/error.h"

namespace orvane {
namespace {

using test::B;

// One row of the case list. It is filled by position, and F supplies the first two members
// together, so these must stay first and in this order.
struct FormatCase {
  const char* formatter;
  Formatter format;
  Bytes code;
  // The whole result in CP932 bytes, padding included: "D " keeps its blank so that it is as wide
  // as "AA".
  Bytes expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case is shown as a dump of the object's bytes. The quotes make
// blank codes visible.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
  return out << c.formatter << "(\"" << c.code << "\")";
}

class FormatterTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatterTest, GivesEntryOrMarker) {
  const Settings settings = test::DefaultSettings();
  const FormatCase& c = GetParam();
  EXPECT_EQ(c.format(settings, c.code), c.expected);
}

// Gives both the text and the function from one token, so the name printed on failure can't differ
// from the formatter called.
#define F(name) #name, name

// For every formatter: its blank codes, the first and last accepted codes, the first code above
// them and a number below them.
INSTANTIATE_TEST_SUITE_P(
    Defaults, FormatterTest,
    testing::Values(
        FormatCase{F(FormatRunningStyle), "1", B("逃")},
        FormatCase{F(FormatRunningStyle), "3", B("差")},
        FormatCase{F(FormatRunningStyle), "6", B("自")},
        FormatCase{F(FormatRunningStyle), "0", B("？")},
        FormatCase{F(FormatRunningStyle), " ", B("？")},
        FormatCase{F(FormatRunningStyle), "7", B("？")},
        FormatCase{F(FormatRunningStyle), "-2", B("逃")},
        FormatCase{F(FormatDistanceAptitude), "4", " 4"},
        FormatCase{F(FormatDistanceAptitude), "6", B("万")},
        FormatCase{F(FormatDistanceAptitude), "0", B("？")},
        FormatCase{F(FormatDistanceAptitude), " ", B("？")},
        FormatCase{F(FormatDistanceAptitude), "7", B("？")},
        FormatCase{F(FormatImprovement), "1", "AA"}, FormatCase{F(FormatImprovement), "5", "D "},
        FormatCase{F(FormatImprovement), "0", B("？")},
        FormatCase{F(FormatImprovement), " ", B("？")},
        FormatCase{F(FormatImprovement), "6", B("？")},
        FormatCase{F(FormatTrainingArrow), "2", "A "},
        FormatCase{F(FormatTrainingArrow), "5", "D "},
        FormatCase{F(FormatTrainingArrow), "0", B("？")},
        FormatCase{F(FormatTrainingArrow), " ", B("？")},
        FormatCase{F(FormatTrainingArrow), "6", B("？")},
        FormatCase{F(FormatStableRating), "4", "C "},
        FormatCase{F(FormatStableRating), "0", B("？")},
        FormatCase{F(FormatStableRating), " ", B("？")},
        FormatCase{F(FormatStableRating), "5", B("？")},
        // Only the exact blank codes are blank: "00" is the number 0 to a 1-byte formatter.
        FormatCase{F(FormatStableRating), "00", "AA"}, FormatCase{F(FormatHoof), "05", B("大立")},
        FormatCase{F(FormatHoof), " 5", B("大立")}, FormatCase{F(FormatHoof), "12", B("細標")},
        FormatCase{F(FormatHoof), "00", B("？？")}, FormatCase{F(FormatHoof), "  ", B("？？")},
        FormatCase{F(FormatHoof), "13", B("？？")}, FormatCase{F(FormatHoof), "0", B("大べ")},
        FormatCase{F(FormatHeavyTrackAptitude), "3", B("△")},
        FormatCase{F(FormatHeavyTrackAptitude), "0", B("？")},
        FormatCase{F(FormatHeavyTrackAptitude), " ", B("？")},
        FormatCase{F(FormatHeavyTrackAptitude), "4", B("？")},
        FormatCase{F(FormatRaceClass), "01", B("芝G1 ")},
        FormatCase{F(FormatRaceClass), "20", "     "},
        FormatCase{F(FormatRaceClass), "23", B("ダG3 ")},
        FormatCase{F(FormatRaceClass), "40", "     "},
        FormatCase{F(FormatRaceClass), "45", "     "},
        FormatCase{F(FormatRaceClass), "51", B("障G1 ")},
        FormatCase{F(FormatRaceClass), "58", B("障05B")},
        FormatCase{F(FormatRaceClass), "62", B("障未C")},
        FormatCase{F(FormatRaceClass), "63", "?????"},
        FormatCase{F(FormatRaceClass), "00", "?????"},
        FormatCase{F(FormatRaceClass), "  ", "?????"},
        FormatCase{F(FormatRaceClass), "-1", B("芝G1 ")},
        FormatCase{F(FormatTrackCondition), "10", B("良　")},
        FormatCase{F(FormatTrackCondition), "21", B("速稍")},
        FormatCase{F(FormatTrackCondition), "40", B("不良")},
        FormatCase{F(FormatTrackCondition), "42", B("遅不")},
        FormatCase{F(FormatTrackCondition), "00", B("？？")},
        FormatCase{F(FormatTrackCondition), "  ", B("？？")},
        FormatCase{F(FormatTrackCondition), "43", B("？？")},
        FormatCase{F(FormatTrackCondition), "09", B("良　")},
        // Units 3 to 9 run on: 13 is entry 4, 19 entry 10, 29 entry 13 (past the last entry, into
        // the table's description).
        FormatCase{F(FormatTrackCondition), "13", B("稍重")},
        FormatCase{F(FormatTrackCondition), "19", B("不良")},
        FormatCase{F(FormatTrackCondition), "29", B(";馬場").substr(0, 4)},
        FormatCase{F(FormatCoursePath), "5", B("大")},
        FormatCase{F(FormatCoursePath), "0", B("？")},
        FormatCase{F(FormatCoursePath), " ", B("？")},
        FormatCase{F(FormatCoursePath), "6", B("？")},
        FormatCase{F(FormatBodyCondition), "6", B("張")},
        FormatCase{F(FormatBodyCondition), "0", B("？")},
        FormatCase{F(FormatBodyCondition), " ", B("？")},
        FormatCase{F(FormatBodyCondition), "7", B("？")},
        FormatCase{F(FormatDemeanour), "1", B("状良")},
        FormatCase{F(FormatDemeanour), "6", B("気不")},
        FormatCase{F(FormatDemeanour), "0", "\x81\x48"},
        FormatCase{F(FormatDemeanour), " ", "\x81\x48"},
        FormatCase{F(FormatDemeanour), "9", "\x81\x48"}, FormatCase{F(FormatGearChange), "0", " "},
        FormatCase{F(FormatGearChange), "1", "*"}, FormatCase{F(FormatGearChange), "2", "@"},
        FormatCase{F(FormatGearChange), "3", "?"}, FormatCase{F(FormatGearChange), " ", "?"}));

#undef F

// The markers as plain bytes, so that this check does not depend on ToCp932, which the B literals
// go through. 81 48 is the full-width question mark in CP932; FormatHoof gives it twice to fill
// its four bytes.
TEST(FormatterMarkers, HaveTheirExactBytes) {
  const Settings settings = test::DefaultSettings();
  EXPECT_EQ(FormatRunningStyle(settings, "0"), "\x81\x48");
  EXPECT_EQ(FormatHoof(settings, "00"), "\x81\x48\x81\x48");
  EXPECT_EQ(FormatRaceClass(settings, "00"), "?????");
  EXPECT_EQ(FormatGearChange(settings, " "), "?");
}

TEST(FormatterErrors, CodeThatIsNoNumberThrowsWithTheCode) {
  const Settings settings = test::DefaultSettings();
  // A leading blank is accepted (" 5" is 5 in the cases above), but a trailing one is not, and
  // neither is a sign without digits. Empty is not the same as blank: " " gives FormatGearChange's
  // marker, "" throws.
  const std::pair<Formatter, Bytes> cases[] = {
      {FormatRunningStyle, "A"}, {FormatRunningStyle, ""},   {FormatHoof, "5 "},
      {FormatRaceClass, "5A"},   {FormatTrackCondition, ""}, {FormatDemeanour, "+"},
      {FormatGearChange, ""},    {FormatGearChange, "A"},
  };
  for (const auto& [format, code] : cases) {
    try {
      format(settings, code);
      // Reached only if the call returned. The failure is not fatal, so the remaining codes are
      // still tried.
      ADD_FAILURE() << "no error for \"" << code << "\"";
    } catch (const Error& error) {
      // The message quotes the code unchanged, so "5 " keeps its blank and an empty code shows as
      // two adjacent quotes.
      EXPECT_EQ(error.Text(), B("'" + std::string(code) + "' は数値ではありません"));
    }
  }
}

TEST(FormatterTables, EditedTableGivesWhatTheLineHolds) {
  Settings settings = test::DefaultSettings();
  // Six bytes, as the kanji takes two. Entries are cut by position, two bytes each from offset 2 *
  // (code - 1), so code 3 starts at offset 4 and the semicolon is ordinary content.
  settings.Table(TableId::RunningStyle) = B("XY逃;z");
  EXPECT_EQ(FormatRunningStyle(settings, "1"), "XY");
  EXPECT_EQ(FormatRunningStyle(settings, "2"), B("逃"));
  EXPECT_EQ(FormatRunningStyle(settings, "3"), ";z");
  // Offset 6 is the end of the table. The code is still within the accepted range, so the result
  // is empty and not the marker: the range does not shrink with the table.
  EXPECT_EQ(FormatRunningStyle(settings, "4"), "");
  settings.Table(TableId::JumpClass) = "abcdefg";
  // Jump classes count from 51 in entries of five bytes. Code 52 starts at offset 5, where only
  // two of the seven bytes are left, and the short rest comes back without padding.
  EXPECT_EQ(FormatRaceClass(settings, "52"), "fg");
  settings.Table(TableId::Gear) = "-+";
  // Gear entries are one byte wide and count from 0, so code 0 is the first byte and code 2 is
  // already past this two-byte table.
  EXPECT_EQ(FormatGearChange(settings, "0"), "-");
  EXPECT_EQ(FormatGearChange(settings, "2"), "");
}

// Other codes pass through unchanged with no number check, so a letter or an empty code does not
// throw here as it does in the table formatters.
TEST(FormatLsRatingTest, MarksOnlyZeroAndBlank) {
  EXPECT_EQ(FormatLsRating("0"), "?");
  EXPECT_EQ(FormatLsRating(" "), "?");
  EXPECT_EQ(FormatLsRating("B"), "B");
  EXPECT_EQ(FormatLsRating("5"), "5");
  EXPECT_EQ(FormatLsRating(""), "");
}

}  // namespace
}  // namespace orvane
