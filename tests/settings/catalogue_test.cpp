#include "settings/catalogue.h"

#include <gtest/gtest.h>

#include "text/cp932.h"
#include "text/integer.h"

namespace orvane {
namespace {

TEST(Catalogue, SampleItemsHaveTheirExactBytes) {
  // Items whose texts are easy to get wrong: full-width letters, the two kana of "pe", the
  // trailing blank of the class picture, ASCII against full-width digits.
  EXPECT_EQ(CatalogueItem(0).label, "\x82\x68\x82\x63\x82\x6C");  // ＩＤＭ
  EXPECT_EQ(CatalogueItem(39).label, "IDM");
  EXPECT_EQ(CatalogueItem(42).defaultFrontText, "\x83\x79:");          // ペ (katakana)
  EXPECT_EQ(CatalogueItem(56).defaultFrontText, "\x94\x6E\x82\xD8:");  // 馬ぺ (hiragana)
  EXPECT_EQ(CatalogueItem(59).defaultFrontText, "\x82\xD8\x8E\x77:");  // ぺ指
  EXPECT_EQ(Picture(31), "\x8E\xC5G1 ");
  EXPECT_EQ(Picture(52), Picture(31));
  EXPECT_EQ(CatalogueItem(61).label, "\x91\x4F\x82\x52\x82\x65");  // 前３Ｆ
  EXPECT_EQ(CatalogueItem(66).defaultFrontText, ToCp932("馬具:"));
  EXPECT_EQ(Picture(66), "@");
}

TEST(Catalogue, PicturesHaveTheWidthOfTheirValues) {
  const std::size_t widths[kItemCount] = {5, 5, 5, 5, 2, 2, 2, 3, 5, 2, 5, 2, 3, 3, 3, 3, 3,
                                          3, 3, 3, 3, 3, 5, 5, 5, 2, 2, 4, 3, 4, 2, 5, 5, 5,
                                          5, 3, 5, 1, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2,
                                          2, 5, 2, 4, 1, 1, 5, 5, 5, 5, 3, 3, 5, 5, 5, 1};
  for (int i = 0; i < kItemCount; ++i) EXPECT_EQ(Picture(i).size(), widths[i]) << "item " << i;
}

TEST(Catalogue, EveryDefaultTableHoldsItsDeclaredEntriesBeforeItsDescription) {
  // The description names the shape, e.g. "(4Byte*12)": the entries must fill exactly that many
  // bytes before the ";".
  for (int t = 0; t < kTableCount; ++t) {
    const Bytes& line = DefaultTableLine(static_cast<TableId>(t));
    const auto semicolon = line.find(';');
    const auto open = line.rfind('(');
    const auto star = line.rfind('*');
    ASSERT_NE(semicolon, Bytes::npos);
    const int width = ParseInt(line.substr(open + 1, 1));
    const int count = ParseInt(line.substr(star + 1, line.size() - star - 2));
    EXPECT_EQ(semicolon, static_cast<std::size_t>(width * count)) << FromCp932(line);
  }
  EXPECT_EQ(DefaultTableLine(TableId::TrackCondition).substr(0, 4),
            "\x97\xC7\x81\x40");  // 良 + U+3000
  EXPECT_EQ(DefaultTableLine(TableId::TrackCondition).substr(24, 4),
            "\x8F\x64\x81\x40");  // 重 + U+3000
  EXPECT_EQ(DefaultTableLine(TableId::Gear), ToCp932(" *@;馬具(1Byte*3)"));
}

}  // namespace
}  // namespace orvane
