#include "convert/importers.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "convert/comment_file.h"
#include "fixtures.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

using test::B;
using test::Blanks;

// A comment line in the prediction file has "0" after its ten-byte key and one in the result file
// has "1", so the expected lines below are 10 + 1 + 60 = 71 bytes long.
constexpr auto kP = CommentKind::Prediction;
constexpr auto kR = CommentKind::Result;

using Importer = RunEnd (*)(const Lines&, const Settings&, CommentStore&, const RunControl&);

TEST(FieldTablesTest, CoverTheirItemsInOrder) {
  const std::tuple<InputKind, int, int> tables[] = {
      {InputKind::Horse, 0, 31},
      {InputKind::Information, 32, 37},
      {InputKind::Results, 38, 62},
      {InputKind::PreRace, 63, 66},
  };
  for (const auto& [kind, first, last] : tables) {
    const auto rows = FieldsOf(kind);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(last - first + 1)) << first;
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].item, first + static_cast<int>(i));
  }
  EXPECT_TRUE(FieldsOf(InputKind::Odds).empty());
}

// A record of each kind with every field it reads filled, each with bytes of its own.
const Bytes kHorseRecord = test::Record(
    "0599311207", 168,
    {{55, " 52.3"},  {60, "12.5 "}, {65, "  7.0"}, {85, " 60.1"}, {90, "2"},      {91, "4"},
     {92, "1"},      {93, " 14"},   {96, "  3.4"}, {101, " 2"},   {103, "  1.5"}, {108, " 1"},
     {110, "101"},   {113, "102"},  {116, "103"},  {119, "104"},  {122, "105"},   {125, "201"},
     {128, "202"},   {131, "203"},  {134, "204"},  {137, "205"},  {140, "  123"}, {145, " 55.5"},
     {150, " 44.4"}, {155, "3"},    {156, "4"},    {157, "12.3"}, {161, " 12"},   {164, "05"},
     {166, "1"},     {167, "58"}});
// The last field is the single byte at column 88, so cutting one byte off this record removes that
// field and leaves the others whole.
const Bytes kInformationRecord = test::Record(
    "0599311207", 88,
    {{65, " 10.5"}, {70, " 20.5"}, {75, " 30.5"}, {80, " 40"}, {83, " 50.5"}, {88, "B"}});
// Columns count from 1: the field at 239 covers bytes 239 to 243, so a cut after 240 bytes leaves
// two of its five.
const Bytes kResultsRecord =
    test::Record("0599311207", 264,
                 {{70, "21"},     {183, " 51"},   {186, " 52"},   {189, "-13"}, {192, "  4"},
                  {195, "  5"},   {198, "  6"},   {201, "  7"},   {204, "  8"}, {207, "  9"},
                  {210, " 10"},   {213, " 11"},   {216, "2"},     {217, "3"},   {218, "23"},
                  {220, "6"},     {221, "5"},     {222, "M"},     {223, "S"},   {224, " 57.1"},
                  {229, " 58.2"}, {234, " 59.3"}, {239, " 60.4"}, {259, "351"}, {262, "362"}});
const Bytes kPreRaceRecord =
    test::Record("0599311207", 46, {{26, " 26.1"}, {31, " 31.2"}, {41, " 41.3"}, {46, "2"}});

// One item of one importer and the value expected for it. The record is held by pointer, so it
// must outlive the tests, as the constants above do. The value is in CP932, because its size in
// bytes decides the padding.
struct ValueCase {
  Importer import;
  const Bytes* record;
  int item;
  Bytes value;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const ValueCase& c) { return out << "item " << c.item; }

class ImporterValueTest : public testing::TestWithParam<ValueCase> {};

// With only the item enabled, in the result comment at byte 0 with no front or back text, the
// horse's result comment begins with the item's value.
TEST_P(ImporterValueTest, PlacesTheItemsValue) {
  const ValueCase& c = GetParam();
  Settings settings = test::DefaultSettings();
  test::Enable(settings, c.item, kR, 0, "", "");
  MemoryCommentStore store;
  c.import({*c.record}, settings, store, {});
  // The value replaces blanks rather than pushing them along, so the comment stays at 60 bytes: "
  // 52.3" is followed by 55 blanks.
  const Bytes expected =
      Columns(*c.record, 1, 10) + "1" + c.value + Blanks(60).substr(c.value.size());
  EXPECT_EQ(store.files.at(CommentFilePath("H/", kR, "059931")), JoinLines({expected}));
  // The item is off for the prediction comment, yet an empty entry for that file must exist, since
  // at throws when there is none.
  EXPECT_EQ(store.files.at(CommentFilePath("H/", kP, "059931")), "");
}

ValueCase Horse(int item, Bytes value) {
  return {ImportHorseData, &kHorseRecord, item, std::move(value)};
}
ValueCase Info(int item, Bytes value) {
  return {ImportInformationData, &kInformationRecord, item, std::move(value)};
}
ValueCase Results(int item, Bytes value) {
  return {ImportResultsData, &kResultsRecord, item, std::move(value)};
}
ValueCase PreRace(int item, Bytes value) {
  return {ImportPreRaceData, &kPreRaceRecord, item, std::move(value)};
}

// Some values are the record's own bytes with their blanks kept, such as "12.5 " for item 1.
// Others are built from codes, such as "AA" for item 6, which stands nowhere in the record.
INSTANTIATE_TEST_SUITE_P(HorseData, ImporterValueTest,
                         testing::Values(Horse(0, " 52.3"), Horse(1, "12.5 "), Horse(2, "  7.0"),
                                         Horse(3, " 60.1"), Horse(4, B("先")), Horse(5, " 4"),
                                         Horse(6, "AA"), Horse(7, " 14"), Horse(8, "  3.4"),
                                         Horse(9, " 2"), Horse(10, "  1.5"), Horse(11, " 1"),
                                         Horse(12, "101"), Horse(13, "102"), Horse(14, "103"),
                                         Horse(15, "104"), Horse(16, "105"), Horse(17, "201"),
                                         Horse(18, "202"), Horse(19, "203"), Horse(20, "204"),
                                         Horse(21, "205"), Horse(22, "  123"), Horse(23, " 55.5"),
                                         Horse(24, " 44.4"), Horse(25, "B "), Horse(26, "C "),
                                         Horse(27, "12.3"), Horse(28, " 12"), Horse(29, B("大立")),
                                         Horse(30, B("◎")), Horse(31, B("障05B"))));
INSTANTIATE_TEST_SUITE_P(InformationData, ImporterValueTest,
                         testing::Values(Info(32, " 10.5"), Info(33, " 20.5"), Info(34, " 30.5"),
                                         Info(35, " 40"), Info(36, " 50.5"), Info(37, "B")));
INSTANTIATE_TEST_SUITE_P(
    ResultsData, ImporterValueTest,
    testing::Values(Results(38, B("速稍")), Results(39, " 51"), Results(40, " 52"),
                    Results(41, "-13"), Results(42, "  4"), Results(43, "  5"), Results(44, "  6"),
                    Results(45, "  7"), Results(46, "  8"), Results(47, "  9"), Results(48, " 10"),
                    Results(49, " 11"), Results(50, B("内")), Results(51, "B "),
                    Results(52, B("ダG3 ")), Results(53, B("張")), Results(54, B("気良")),
                    Results(55, "M"), Results(56, "S"), Results(57, " 57.1"), Results(58, " 58.2"),
                    Results(59, " 59.3"), Results(60, " 60.4"), Results(61, "351"),
                    Results(62, "362")));
// Item 66 shows a code turned into text: the record holds "2" in column 46 and the comment gets
// "@".
INSTANTIATE_TEST_SUITE_P(PreRaceData, ImporterValueTest,
                         testing::Values(PreRace(63, " 26.1"), PreRace(64, " 31.2"),
                                         PreRace(65, " 41.3"), PreRace(66, "@")));

// One prediction line as an importer writes it: the items enabled in the prediction comment
// (item, position, front text, back text), the record, the horse's line before the run if any.
struct LineCase {
  const char* name;
  Importer import;
  std::vector<std::tuple<int, int, const char*, const char*>> items;
  Bytes record;
  std::optional<Bytes> old;
  Bytes comment;  // after the key and the kind digit
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

class ImporterLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ImporterLineTest, WritesThePredictionLine) {
  const LineCase& c = GetParam();
  Settings settings = test::DefaultSettings();
  for (const auto& [item, pos, front, back] : c.items)
    test::Enable(settings, item, kP, pos, front, back);
  MemoryCommentStore store;
  const Bytes path = CommentFilePath("H/", kP, Columns(c.record, 1, 6));
  const Bytes key = Columns(c.record, 1, 10);
  if (c.old) store.files[path] = JoinLines({key + "0" + *c.old});
  c.import({c.record}, settings, store, {});
  EXPECT_EQ(store.files.at(path), JoinLines({key + "0" + c.comment}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImporterLineTest,
    testing::Values(
        LineCase{"HigherItemWinsWhereTextsOverlap",
                 ImportHorseData,
                 {{0, 0, "IDM:", " "}, {1, 5, "J:", ""}},
                 kHorseRecord,
                 {},
                 "IDM: J:12.5 " + Blanks(48)},
        LineCase{"InformationRecordOf87BytesPlacesAnEmptyRating",
                 ImportInformationData,
                 {{36, 0, "LS指:", " "}, {37, 12, "LS評:", "/"}},
                 kInformationRecord.substr(0, 87),
                 {},
                 B("LS指: 50.5  LS評:/") + Blanks(42)},
        // Short records never fail: a field beyond the record's end is empty.
        LineCase{"InformationRecordOf81Bytes",
                 ImportInformationData,
                 {{35, 0, "C:", "|"}},
                 test::Record("0599311207", 81),
                 {},
                 "C:  |" + Blanks(55)},
        LineCase{"InformationRecordOfTheKeyAlone",
                 ImportInformationData,
                 {{35, 0, "C:", "|"}},
                 "0599311207",
                 {},
                 "C:|" + Blanks(57)},
        LineCase{
            "ResultsDemeanourMarkerLeavesTwoBytesOfTheOldComment",
            ImportResultsData,
            {{54, 2, "", ""}},
            test::Record("0599311207", 264,
                         {{70, "10"}, {216, "1"}, {217, "1"}, {218, "01"}, {220, "1"}, {221, "0"}}),
            "abcdefgh" + Blanks(52),
            "ab"
            "\x81\x48"
            "efgh" +
                Blanks(52)},
        LineCase{"ResultsRecordThatEndsInsideAFieldGivesWhatItHolds",
                 ImportResultsData,
                 {{60, 0, "P:", "|"}, {61, 10, "F:", "|"}},
                 kResultsRecord.substr(0, 240),
                 {},
                 "P: 6|     F:|" + Blanks(47)}),
    [](const testing::TestParamInfo<LineCase>& param) { return param.param.name; });

// A code field that is not a number stops the run even when its item is enabled nowhere; for a
// record too short to hold the field the code is empty.
struct CodeErrorCase {
  const char* name;
  Importer import;
  Bytes record;
  Bytes code;
};

// Each case name becomes part of a test name, so it may hold only letters and digits.
class ImporterCodeErrorTest : public testing::TestWithParam<CodeErrorCase> {};

TEST_P(ImporterCodeErrorTest, StopsTheRunWithTheCode) {
  const CodeErrorCase& c = GetParam();
  MemoryCommentStore store;
  try {
    c.import({c.record}, test::DefaultSettings(), store, {});
    // FAIL returns from the test at once, so the check of the saves is reached only after an error
    // was caught.
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Text(), B("'" + c.code + "' は数値ではありません"));
  }
  EXPECT_TRUE(store.saves.empty());
}

// In the demeanour case the code columns before 221 hold digits, so the run gets as far as "x".
// The records cut to 89, 69, 215 and 45 bytes each end one byte before a code column, and the
// message then quotes an empty code.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImporterCodeErrorTest,
    testing::Values(
        CodeErrorCase{"HorseRunningStyle", ImportHorseData,
                      test::Record("0599311207", 168, {{90, "A"}}), "A"},
        CodeErrorCase{"HorseRecordOf89Bytes", ImportHorseData, kHorseRecord.substr(0, 89), ""},
        CodeErrorCase{"ResultsShorterThan70", ImportResultsData, kResultsRecord.substr(0, 69), ""},
        CodeErrorCase{"ResultsEndingBeforeCoursePath", ImportResultsData,
                      kResultsRecord.substr(0, 215), ""},
        CodeErrorCase{
            "ResultsDemeanourLetter", ImportResultsData,
            test::Record("0599311207", 264,
                         {{70, "10"}, {216, "1"}, {217, "1"}, {218, "01"}, {220, "1"}, {221, "x"}}),
            "x"},
        CodeErrorCase{"PreRaceRecordOf45Bytes", ImportPreRaceData, kPreRaceRecord.substr(0, 45),
                      ""},
        CodeErrorCase{"PreRaceGearLetter", ImportPreRaceData,
                      test::Record("0599311207", 46, {{46, "A"}}), "A"}),
    [](const testing::TestParamInfo<CodeErrorCase>& param) { return param.param.name; });

// A run formats each code once and looks it up after: the files of one run over many records are
// those of one run per record, for codes seen again, blank, of one and two bytes ("01" and " 1"
// are codes of their own), above the last, and cut short by the record's end. A code refused stops
// the run however often the field's other codes came before.
TEST(ImportHorseDataTest, CodesSeenBeforeGiveTheValuesOfTheirFirstRecord) {
  Settings settings = test::DefaultSettings();
  test::Enable(settings, 4, kP, 0, "", "");    // running style, 1 byte
  test::Enable(settings, 29, kP, 4, "", "");   // hoof, 2 bytes
  test::Enable(settings, 31, kR, 10, "", "");  // race class, 2 bytes
  const std::tuple<Bytes, Bytes, Bytes> codes[] = {
      {"1", "01", "01"}, {"2", "02", "21"}, {"1", "01", "01"}, {" ", "  ", "00"}, {"0", "00", " 1"},
      {"1", " 1", "62"}, {"6", "12", "63"}, {"7", "13", "  "}, {"2", "02", "21"}, {"1", "01", "01"},
  };
  Lines records;
  for (const auto& [style, hoof, raceClass] : codes) {
    records.push_back(test::Record("05993112" + std::to_string(10 + records.size()), 168,
                                   {{90, style}, {164, hoof}, {167, raceClass}}));
  }
  records.push_back(test::Record("0599311299", 167, {{90, "3"}, {164, "07"}, {167, "2"}}));
  MemoryCommentStore one;
  ImportHorseData(records, settings, one);
  MemoryCommentStore each;
  for (const Bytes& record : records) ImportHorseData({record}, settings, each);
  EXPECT_EQ(one.files, each.files);

  records.push_back(test::Record("0599311298", 168, {{90, "x"}, {164, "01"}, {167, "01"}}));
  MemoryCommentStore refused;
  EXPECT_THROW(ImportHorseData(records, settings, refused), Error);
}

}  // namespace
}  // namespace orvane
