/*
 * Keeps the built-in texts as UTF-8 literals and hands them out as CP932, converted together on
 * the first request and shared from then on. Rows are found by position alone: an item number or a
 * TableId is the index into its array. The settings file stores layouts and tables in that same
 * order without keys, so moving a row changes what saved settings mean.
 */
#include "settings/catalogue.h"

#include <stdexcept>

#include "text/cp932.h"

namespace orvane {
namespace {

struct ItemSource {
  // Not a key, since labels repeat: items 6 and 51 share one, as do items 31 and 52.
  const char* label;
  const char* frontText;
  // The width counts only after conversion: "芝G1 " is 5 bytes in CP932, its closing blank
  // included, but 6 in UTF-8.
  const char* picture;
};

// Labels, default front texts and pictures as UTF-8. Items 42 and 56/59 differ in one kana:
// "ペ:" (katakana) for 42, "ぺ" (hiragana) in the front texts of 56 and 59.
constexpr ItemSource kItems[kItemCount] = {
    {"ＩＤＭ", "IDM:", "ZZ9.9"},
    {"騎手指数", "騎指:", "ZZ9.9"},
    {"情報指数", "情:", "ZZ9.9"},
    {"総合指数", "総:", "ZZ9.9"},
    {"脚質", "脚:", "逃"},
    {"距離適性", "距:", "短"},
    {"上昇度", "上:", "AA"},
    {"ローテーション", "ロ:", "ZZ9"},
    {"基準単勝オッズ", "単:", "ZZ9.9"},
    {"基準単勝人気順位", "単人:", "Z9"},
    {"基準複勝オッズ", "複:", "ZZ9.9"},
    {"基準複勝人気順位", "複人:", "Z9"},
    {"特定情報◎", "特◎:", "ZZ9"},
    {"特定情報○", "特○:", "ZZ9"},
    {"特定情報▲", "特▲:", "ZZ9"},
    {"特定情報△", "特△:", "ZZ9"},
    {"特定情報×", "特×:", "ZZ9"},
    {"総合情報◎", "総◎:", "ZZ9"},
    {"総合情報○", "総○:", "ZZ9"},
    {"総合情報▲", "総▲:", "ZZ9"},
    {"総合情報△", "総△:", "ZZ9"},
    {"総合情報×", "総×:", "ZZ9"},
    {"人気指数", "人気:", "ZZZZ9"},
    {"調教指数", "調指:", "ZZ9.9"},
    {"厩舎指数", "厩指:", "ZZ9.9"},
    {"調教矢印", "調評:", "AA"},
    {"厩舎評価", "厩評:", "AA"},
    {"騎手期待連対率", "騎連:", "Z9.9"},
    {"激走指数", "激:", "ZZ9"},
    {"蹄", "蹄:", "大べ"},
    {"重適性", "重:", "◎"},
    {"クラス", "ク:", "芝G1 "},
    {"CID調教素点", "CID調:", "ZZ9.9"},
    {"CID厩舎素点", "CID厩:", "ZZ9.9"},
    {"CID素点", "CID素:", "ZZ9.9"},
    {"CID", "CID:", "ZZ9"},
    {"LS指数", "LS指:", "ZZ9.9"},
    {"LS評価", "LS評:", "A"},
    {"馬場状態", "馬場:", "速良"},
    {"IDM", "IDM:", "ZZ9"},
    {"素点", "素点:", "ZZ9"},
    {"馬場差", "馬場差:", "ZZ9"},
    {"ペース", "ペ:", "ZZZ"},
    {"出遅れ", "出遅:", "ZZZ"},
    {"位置取り", "位置:", "ZZZ"},
    {"不利", "不:", "ZZZ"},
    {"前不利", "前不:", "ZZZ"},
    {"中不利", "中不:", "ZZZ"},
    {"後不利", "後不:", "ZZZ"},
    {"レース", "レ:", "ZZZ"},
    {"コース取り", "コ:", "最"},
    {"上昇度", "上:", "AA"},
    {"クラス", "ク:", "芝G1 "},
    {"馬体", "馬体:", "太"},
    {"気配", "気配:", "状良"},
    {"レースペース", "レペ:", "H"},
    {"馬ペース", "馬ぺ:", "H"},
    {"テン指数", "テン指:", "ZZ9.9"},
    {"上がり指数", "上指:", "ZZ9.9"},
    {"ペース指数", "ぺ指:", "ZZ9.9"},
    {"レースＰ指数", "レＰ指:", "ZZ9.9"},
    {"前３Ｆ", "前:", "999"},
    {"後３Ｆ", "後:", "999"},
    {"オッズ指数", "オ指:", "ZZ9.9"},
    {"パドック指数", "パ指:", "ZZ9.9"},
    {"総合指数", "総指:", "ZZ9.9"},
    {"馬具変更", "馬具:", "@"},
};

// Default lines 3 to 19. The blank after 良 and 重 in the track-condition table is the
// ideographic space U+3000.
constexpr const char* kTables[kTableCount] = {
    "逃先差追好自;脚質(2Byte*6)",
    "短中長 4哩万;距離適性(2Byte*6)",
    "AAA B C D ;上昇度(2Byte*5)",
    "AAA B C D ;調教矢印(2Byte*5)",
    "AAA B C ;厩舎評価(2Byte*4)",
    "大べ中べ小べ細べ大立中立小立細立大標中標小標細標;蹄(4Byte*12)",
    "◎○△;重適性(2Byte*3)",
    "芝G1 芝G2 芝G3 芝OPA芝OPB芝OPC芝16A芝16B芝16C芝09A芝09B芝09C芝05A芝05B芝05C芝未A芝未B芝未C"
    "          ;芝クラス(5Byte*20)",
    "ダG1 ダG2 ダG3 ダOPAダOPBダOPCダ16Aダ16Bダ16Cダ09Aダ09Bダ09Cダ05Aダ05Bダ05Cダ未Aダ未Bダ未C"
    "          ;ダクラス(5Byte*20)",
    "                                                  ;？クラス(5Byte*10)",
    "障G1 障G2 障G3 障OPA障OPB障OPC障05A障05B障05C障未A障未B障未C;障クラス(5Byte*12)",
    "良\u3000速良遅良稍重速稍遅稍重\u3000速重遅重不良速不遅不;馬場状態(4Byte*12)",
    "最内中外大;コース取り(2Byte*5)",
    "太余良普細張;馬体(2Byte*6)",
    "状良平凡不安イレ気良気不;気配(4Byte*6)",
    "HMS;ペース(1Byte*3)",
    " *@;馬具(1Byte*3)",
};

struct Catalogue {
  std::array<DisplayItem, kItemCount> items;
  std::array<Bytes, kTableCount> tables;

  // Every row must be filled in: the source arrays have fixed sizes, so a missing row still
  // compiles but leaves null pointers to convert.
  Catalogue() {
    for (int i = 0; i < kItemCount; ++i) {
      // The order must follow DisplayItem's fields; all three are Bytes, so a swap would compile
      // unnoticed.
      items[static_cast<std::size_t>(i)] = {ToCp932(kItems[i].label), ToCp932(kItems[i].frontText),
                                            ToCp932(kItems[i].picture)};
    }
    for (int t = 0; t < kTableCount; ++t) tables[static_cast<std::size_t>(t)] = ToCp932(kTables[t]);
  }
};

const Catalogue& TheCatalogue() {
  // Built on the first call, so no other file's static initialisation can find it empty. If a text
  // has no CP932 form, ToCp932 throws out of that call and the next call tries again.
  static const Catalogue catalogue;
  return catalogue;
}

}  // namespace

const DisplayItem& CatalogueItem(int item) {
  // Tested while still signed: -1 cast to size_t would become a huge index. The last valid item is
  // 66.
  if (item < 0 || item >= kItemCount) throw std::out_of_range("display item");
  return TheCatalogue().items[static_cast<std::size_t>(item)];
}

const Bytes& Picture(int item) { return CatalogueItem(item).picture; }

// The index is not checked, so a TableId cast from an int must come from 0 to 16, as in the loop
// of SetDefaultSettings.
const Bytes& DefaultTableLine(TableId table) {
  return TheCatalogue().tables[static_cast<std::size_t>(table)];
}

}  // namespace orvane
