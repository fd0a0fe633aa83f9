#include "convert/placement.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace orvane {
namespace {

using test::B;
using test::Blanks;

struct PlaceCase {
  const char* name;
  Bytes comment;
  ItemLayout layout;
  Bytes value;
  Bytes expected;
};

class PlaceItemTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceItemTest, PlacesByteForByte) {
  const PlaceCase& c = GetParam();
  // The parameter is const, so the test works on a copy.
  Bytes comment = c.comment;
  PlaceItem(comment, c.layout, c.value);
  EXPECT_EQ(comment, c.expected);
}

// Each byte equals its own position, which makes shifts and lost bytes visible.
const Bytes kDigits = "0123456789";

// Text overwrites what it covers and extends the comment when it runs past the end: seven bytes at
// 56 turn 60 bytes into 63. A position past the end appends without filling the gap, so 50 on a
// comment of 29 bytes writes at 29. A negative one inserts in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceItemTest,
    testing::Values(
        PlaceCase{"FitsAtStart",
                  Blanks(60),
                  {true, 0, B("脚:"), " "},
                  "12345",
                  B("脚:") + "12345 " + Blanks(51)},
        PlaceCase{"Disabled", Blanks(60), {false, 0, "X:", " "}, "1", Blanks(60)},
        PlaceCase{"OverwritesInside", kDigits, {true, 3, "[", "]"}, "ab", "012[ab]789"},
        PlaceCase{
            "RunsPastTheEnd", Blanks(60), {true, 56, "AB", "  "}, "xyz", Blanks(56) + "ABxyz  "},
        PlaceCase{
            "BeyondShortCommentAppends", Blanks(29), {true, 50, "A:", ""}, "1", Blanks(29) + "A:1"},
        PlaceCase{"AtTheEndAppends", kDigits, {true, 10, "", ""}, "ab", kDigits + "ab"},
        PlaceCase{"NegativeInsertsAtStartRemovingNothing",
                  kDigits,
                  {true, -3, "", ""},
                  "ab",
                  "ab" + kDigits},
        PlaceCase{"EmptyTextChangesNothing", kDigits, {true, 4, "", ""}, "", kDigits},
        PlaceCase{"EmptyTextBeyondEndChangesNothing", kDigits, {true, 40, "", ""}, "", kDigits},
        PlaceCase{"LongerThanSixtyIsKept",
                  Blanks(70),
                  {true, 65, "", ""},
                  "abc",
                  Blanks(65) + "abc" + Blanks(2)},
        // "あい" is 82 A0 82 A2: a byte written over the trail of あ leaves its lead alone.
        PlaceCase{"SplitsDoubleByteCharacter",
                  B("あい"),
                  {true, 1, "", ""},
                  "X",
                  Bytes("\x82X\x82\xA2")}),
    [](const testing::TestParamInfo<PlaceCase>& param) { return param.param.name; });

TEST(ItemTextTest, IsFrontValueBack) {
  EXPECT_EQ(ItemText({true, 5, B("騎指:"), "/"}, " 52.3"), B("騎指:") + " 52.3/");
  EXPECT_EQ(ItemText({false, 0, "", ""}, ""), "");
}

// "A:1111" covers bytes 2 to 7, then "B:22" covers 5 to 8, leaving only "A:1" of the first. The
// length stays 20.
TEST(PlaceItemTest, LaterItemWinsTheOverlap) {
  Bytes comment = Blanks(20);
  PlaceItem(comment, {true, 2, "A:", ""}, "1111");
  PlaceItem(comment, {true, 5, "B:", ""}, "22");
  EXPECT_EQ(comment, "  A:1B:22" + Blanks(11));
}

// Pieces of every length from 0 to 20, each of the three in turn, overwrite exactly their bytes:
// short and long pieces are copied in different ways.
TEST(PlaceItemTest, PiecesOfEveryLengthOverwriteTheirBytesOnly) {
  const Bytes letters = "abcdefghijklmnopqrstu";
  for (std::size_t n = 0; n <= 20; ++n) {
    const Bytes piece = letters.substr(0, n);
    for (int which = 0; which < 3; ++which) {
      ItemLayout layout{true, 7, which == 0 ? piece : "<", which == 2 ? piece : ">"};
      const Bytes value = which == 1 ? piece : "=";
      Bytes comment(60, '.');
      PlaceItem(comment, layout, value);
      const Bytes text = layout.frontText + value + layout.backText;
      EXPECT_EQ(comment, Bytes(7, '.') + text + Bytes(53 - text.size(), '.')) << n << " " << which;
    }
  }
}

}  // namespace
}  // namespace orvane
