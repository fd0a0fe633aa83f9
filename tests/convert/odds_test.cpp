#include "convert/odds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <vector>

#include "convert/changes.h"
#include "convert/data_folder.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

// The odds converter as the command runs it, into the data folder of the settings.
void ConvertOnDisk(const Lines& lines, const Bytes& chosenName, const Settings& settings) {
  RunInDataFolder(settings.hostFolder, {},
                  [&](CommentStore& store) { ConvertOdds(lines, chosenName, settings, store); });
}

namespace fs = std::filesystem;

// A full-width odds record: key, runners, both per-horse blocks and the 153 pair values, every
// value five bytes; values not set are blanks.
class Record {
 public:
  // The 945 blanks are 18 × 5 for each of the two per-horse blocks and 153 × 5 for the pairs. With
  // the eight-byte key and two bytes of runners, the record has 955 bytes.
  Record(std::string key, std::string runners) : bytes_(key + runners + std::string(945, ' ')) {}
  Record& First(int h, std::string_view odds) { return Put(11 + 5 * (h - 1), odds); }
  Record& Second(int h, std::string_view odds) { return Put(101 + 5 * (h - 1), odds); }
  // Pair of horse numbers a < b, placed by the block's order 1-2, 1-3, ..., 17-18.
  Record& Pair(int a, int b, std::string_view odds) {
    // k counts the pairs whose lower number is below a. For pair 2-3 it is 17, the pairs 1-2 to
    // 1-18, so the value goes to column 191 + 5 × 17 = 276.
    int k = 0;
    for (int x = 1; x < a; ++x) k += 18 - x;
    return Put(191 + 5 * (k + b - a - 1), odds);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  // Columns count from 1. The value overwrites as many bytes as it has, so one that is not five
  // bytes long would leave part of a slot or spill into the next. Returning the record lets calls
  // be chained.
  Record& Put(int column, std::string_view odds) {
    bytes_.replace(static_cast<std::size_t>(column - 1), odds.size(), odds);
    return *this;
  }
  std::string bytes_;
};

using test::ReadAll;

// A host folder of its own for one test.
class TempFolder : public test::TempDir {
 public:
  // The folder ends in a separator, because paths are made by appending to it directly.
  Settings HostSettings() const {
    Settings settings;
    settings.hostFolder = folder();
    return settings;
  }
};

// An empty result means the text was refused. Both functions refuse text longer than the width and
// widths below 1. Only zero padding also refuses empty or non-numeric text, though a leading blank
// passes: " 8" at width 3 gives "0 8".
TEST(OddsPadding, WidthsAndRefusals) {
  struct Case {
    std::string_view text;
    int width;
    std::string zeros, blanks;
  };
  const Case cases[] = {
      {"3", 2, "03", " 3"},   {"18", 2, "18", "18"},   {"100", 2, "", ""},
      {"8", 3, "008", "  8"}, {" 8", 3, "0 8", "  8"}, {"x", 2, "", " x"},
      {"", 2, "", "  "},      {"5", 0, "", ""},        {"5", -1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadWithZeros(c.text, c.width), c.zeros) << "'" << c.text << "' " << c.width;
    EXPECT_EQ(PadWithBlanks(c.text, c.width), c.blanks) << "'" << c.text << "' " << c.width;
  }
}

// Up to 8 runners each horse has its own bracket, and up to 16 the doubled brackets are the
// highest ones. With 17 runners bracket 8 takes three horses, with 18 brackets 7 and 8 do.
TEST(OddsBracketNumber, EveryHorseOfTheFieldSizesWhereTheRuleChanges) {
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {9, {1, 2, 3, 4, 5, 6, 7, 8, 8}},
      {16, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
      {17, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8}},
      {18, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8}},
  };
  for (const auto& [n, brackets] : cases) {
    for (int h = 1; h <= n; ++h) {
      EXPECT_EQ(BracketNumber(h, n), brackets[static_cast<std::size_t>(h - 1)])
          << "h=" << h << " N=" << n;
    }
  }
  // Beyond 18 runners there is no bracket, and the result is 0.
  EXPECT_EQ(BracketNumber(15, 19), 0);
}

TEST(OddsPairField, EveryPairReadsItsOwnSlotFromBothSides) {
  Record record("06065611", "18");
  std::vector<std::string> values;
  for (int a = 1; a <= 18; ++a) {
    for (int b = a + 1; b <= 18; ++b) {
      // Five characters and the terminating zero. Pair 1-2 becomes " 1.02", so every slot holds a
      // different value and a read from the wrong slot shows up.
      char value[6];
      std::snprintf(value, sizeof value, "%2d.%02d", a, b);
      values.emplace_back(value);
      record.Pair(a, b, value);
    }
  }
  std::size_t slot = 0;
  for (int a = 1; a <= 18; ++a) {
    // PairField takes indexes from 0. A horse has no odds with itself, so the diagonal gives zero
    // in the same seven-byte width.
    EXPECT_EQ(PairField(record.bytes(), a - 1, a - 1), "    0.0");
    for (int b = a + 1; b <= 18; ++b, ++slot) {
      EXPECT_EQ(PairField(record.bytes(), a - 1, b - 1), "  " + values[slot]) << a << "-" << b;
      EXPECT_EQ(PairField(record.bytes(), b - 1, a - 1), "  " + values[slot]) << b << "-" << a;
    }
  }
  // 18 × 17 / 2 pairs, which confirms that the loops visited the whole block.
  EXPECT_EQ(slot, 153u);
}

TEST(OddsPairField, OnlyAnAllBlankPairBecomesZero) {
  // The chained calls return a reference to the temporary, which is copied into record before the
  // temporary is destroyed.
  const Record record = Record("06065611", " 8").Pair(1, 2, "  1.2").Pair(1, 3, "     ");
  EXPECT_EQ(PairField(record.bytes(), 0, 1), "    1.2");
  EXPECT_EQ(PairField(record.bytes(), 0, 2), "    0.0");
  // The pair block starts at byte 191, so 192 bytes hold two blanks of the first slot. With the
  // two bytes of padding in front that makes four blanks, not a zero value.
  EXPECT_EQ(PairField(record.bytes(), 2, 0), "    0.0");
  // A record cut short inside the pair block: what it holds is padded, nothing is invented.
  EXPECT_EQ(PairField(record.bytes().substr(0, 192), 0, 1), "    ");
}

// The 26 pair columns are eight bytes each with their commas. Horse 8 is the higher number in its
// pairs with 1 to 7 and the lower one with 9, so both directions of the lookup are used, and its
// own column shows 0.0.
TEST(OddsLine, AFullRecordGivesThe284ByteLine) {
  Record record("09065611", " 9");
  record.First(8, "  4.7").Second(8, "  1.9");
  record.Pair(1, 8, " 25.3").Pair(2, 8, "  9.8").Pair(3, 8, "112.6").Pair(4, 8, " 31.0");
  record.Pair(5, 8, " 14.2").Pair(6, 8, " 58.9").Pair(7, 8, "  7.1").Pair(8, 9, " 19.4");
  const std::string expected =
      "0906561108,"  // horse key
      "  9,"         // runners as the record has them
      " 5,"
      "    ,"
      " 8,"  // horse number
      " 8,"  // bracket: 9 runners put horses 8 and 9 together
      "                  ,"
      "    4.7,"
      "    1.9,"
      "    1.9,"
      "   25.3,    9.8,  112.6,   31.0,   14.2,   58.9,    7.1,    0.0,   19.4,"
      "    0.0,    0.0,    0.0,    0.0,    0.0,    0.0,    0.0,    0.0,    0.0,"
      "    0.0,    0.0,    0.0,    0.0,    0.0,    0.0,    0.0,    0.0,"
      "0900";
  EXPECT_EQ(expected.size(), 284u);
  EXPECT_EQ(OddsLine(record.bytes(), 8, 9), expected);
}

// Both spellings count as 8 runners and give 8 lines, but the line repeats the record's two bytes
// as they are. The horse number in the key is padded with a zero either way.
TEST(OddsLines, RunnersWithALeadingBlankOrZero) {
  for (const std::string runners : {" 8", "08"}) {
    const Lines lines = OddsLines(Record("06065611", runners).bytes());
    ASSERT_EQ(lines.size(), 8u) << runners;
    EXPECT_EQ(lines.front().substr(0, 15), "0606561101, " + runners + ",") << runners;
    EXPECT_EQ(lines.back().substr(0, 10), "0606561108");
  }
}

// The record ends after the first odds of horse 1. Horse 2 still gets its line, with seven blanks
// where its odds would be, because the number of lines depends on the runners alone.
TEST(OddsLines, ShortRecordsArePaddedFieldByField) {
  const Lines lines = OddsLines("0606561102  3.4");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 56), "0606561101, 02, 5,    , 1, 1,                  ,    3.4,");
  EXPECT_EQ(lines[1].substr(0, 56), "0606561102, 02, 5,    , 2, 2,                  ,       ,");
}

TEST(ConvertOdds, WritesEveryRecordsLinesToTheFileNamedAfterTheChosenFile) {
  TempFolder host;
  fs::create_directory(host.path() / "HDATA");
  const Lines input = {Record("06065611", " 2").First(1, "  2.1").bytes(),
                       Record("09065611", " 3").bytes()};
  ConvertOnDisk(input, "OZ061217.lzh", host.HostSettings());
  const std::string written = ReadAll(host.path() / "HDATA" / "OD061217.CSV");
  const Lines lines = SplitLines(written);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
  // Five lines, 2 + 3 for the two records, each 284 bytes plus CR and LF; the last line is
  // terminated too.
  EXPECT_EQ(written.size(), 5 * (284u + 2));
  EXPECT_EQ(lines[0].substr(0, 10), "0606561101");
  EXPECT_EQ(lines[2].substr(0, 10), "0906561101");
  EXPECT_EQ(lines[4].substr(0, 10), "0906561103");
}

// The odds file is written whole or not at all, so a stop, asked for before each record after
// the first, leaves it unwritten.
TEST(ConvertOdds, ReportsEveryRecordAndAStopSavesNothing) {
  const Lines input = {Record("06065611", " 2").bytes(), Record("06065612", " 2").bytes(),
                       Record("06065613", " 2").bytes()};
  // Three records bring two questions. The count is raised before it is compared, so 0 never
  // matches and the run finishes; 1 stops before the second record and 2 before the third.
  for (const std::size_t stopAt : {0, 1, 2}) {
    std::vector<std::size_t> reports;
    std::size_t asked = 0;
    RunControl control;
    control.progress = [&](std::size_t done, std::size_t total) {
      EXPECT_EQ(total, 3u);
      reports.push_back(done);
    };
    control.cancelRequested = [&] { return ++asked == stopAt; };
    MemoryCommentStore store;
    const RunEnd end = ConvertOdds(input, "OZ061217.txt", Settings(), store, control);
    EXPECT_EQ(end, stopAt == 0 ? RunEnd::Finished : RunEnd::Cancelled) << stopAt;
    EXPECT_EQ(store.saves.size(), stopAt == 0 ? 1u : 0u) << stopAt;
    // Indexed by stopAt. Progress starts with a report of 0 and then follows each finished record.
    const std::vector<std::size_t> upTo[] = {{0, 1, 2, 3}, {0, 1}, {0, 1, 2}};
    EXPECT_EQ(reports, upTo[stopAt]) << stopAt;
  }
}

// A record that holds every field is converted by patching a template; it must give the very
// lines that the converter builds field by field (OddsLines), for every field size, runners
// written with a blank or a zero in front, values blank, partly blank or set, and the record
// longer than its fields. Records that are not full (too short, more than 18 runners) go the
// field-by-field way in the same file. The file's figures come from its keys as the lines are
// made: a file that did not exist gets one added horse per line, unless a race comes twice; the
// races come in any order, all full or mixed with others.
TEST(ConvertOdds, FullRecordsGiveTheLinesBuiltFieldByField) {
  const std::string_view values[] = {"  2.1", "     ", " 12.5", "  3  ", "999.9", "    1"};
  std::mt19937 random(284);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 40; ++round) {
    Lines input;
    for (int race = 0; race < 6; ++race) {
      const int n = 1 + static_cast<int>(pick(18));
      const std::string runners = (n < 10 ? (pick(2) ? " " : "0") : "") + std::to_string(n);
      Record record("060656" + std::to_string(10 + race), runners);
      for (int h = 1; h <= 18; ++h) {
        record.First(h, values[pick(6)]).Second(h, values[pick(6)]);
        for (int b = h + 1; b <= 18; ++b) record.Pair(h, b, values[pick(6)]);
      }
      Bytes bytes = record.bytes();
      const bool allFull = round % 2 == 0;
      switch (allFull ? 5 : pick(6)) {
        case 0: bytes.resize(954); break;  // one byte short of full
        case 1: bytes += "tail"; break;
        case 2: bytes.replace(8, 2, "19"); break;  // more runners than pairs
        default: break;
      }
      input.push_back(bytes);
    }
    std::shuffle(input.begin(), input.end(), random);    // races in any order
    if (round % 4 >= 2) input.push_back(input.front());  // a race twice
    Bytes expected;
    std::set<Bytes> keys;
    for (const Bytes& record : input) {
      for (const Bytes& line : OddsLines(record)) {
        expected += line + "\r\n";
        keys.insert(line.substr(0, 10));
      }
    }
    MemoryCommentStore memory;
    ChangeRecorder recorder(memory);
    ConvertOdds(input, "OZ061217.txt", Settings(), recorder);
    const Bytes path = OddsFilePath(Settings().hostFolder, "OZ061217.txt");
    ASSERT_EQ(memory.files.at(path), expected) << round;
    const std::vector<FileChange> changes = recorder.Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].added, static_cast<int>(keys.size())) << round;
    EXPECT_EQ(changes[0].changed + changes[0].kept, 0) << round;
  }
}

// No records is not an error: the file is created, with no line ending in it.
TEST(ConvertOdds, AnEmptyInputWritesAnEmptyFile) {
  TempFolder host;
  fs::create_directory(host.path() / "HDATA");
  ConvertOnDisk({}, "OZ061217.txt", host.HostSettings());
  ASSERT_TRUE(fs::exists(host.path() / "HDATA" / "OD061217.CSV"));
  EXPECT_EQ(fs::file_size(host.path() / "HDATA" / "OD061217.CSV"), 0u);
}

TEST(ConvertOdds, ARecordWithoutANumberOfRunnersWritesNothing) {
  TempFolder host;
  fs::create_directory(host.path() / "HDATA");
  const fs::path target = host.path() / "HDATA" / "OD061217.CSV";
  { std::ofstream(target, std::ios::binary) << "old"; }
  for (const std::string runners : {"  ", "8 ", "ab"}) {
    // The bad record comes second, so the error is raised after a good one has been accepted and
    // must still leave the old file alone. A blank after the digit is refused, unlike one before
    // it.
    const Lines input = {Record("06065611", " 8").bytes(), Record("06065612", runners).bytes()};
    try {
      ConvertOnDisk(input, "OZ061217.txt", host.HostSettings());
      ADD_FAILURE() << "no error for '" << runners << "'";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), msg::Format(msg::NotANumber(), runners));
    }
  }
  EXPECT_THROW(
      ConvertOnDisk({Record("06065611", " 8").bytes(), ""}, "OZ061217.txt", host.HostSettings()),
      Error);
  EXPECT_EQ(ReadAll(target), "old");
  // The old file is the only entry, so a failed run leaves no partial file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(host.path() / "HDATA"), fs::directory_iterator()),
            1);
}

TEST(ConvertOdds, AMissingHdataFolderCannotBeCreatedAndIsNotMade) {
  TempFolder host;
  const Settings settings = host.HostSettings();
  try {
    ConvertOnDisk({Record("06065611", " 8").bytes()}, "OZ061217.txt", settings);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), msg::Format(msg::CannotCreate(), settings.hostFolder + "HDATA" +
                                                             kPathSeparator + "OD061217.CSV"));
  }
  EXPECT_FALSE(fs::exists(host.path() / "HDATA"));
}

TEST(OddsFilePath, NameBytesThreeToEight) {
  const Bytes hdata = "/v/HDATA" + Bytes(1, kPathSeparator);
  EXPECT_EQ(OddsFilePath("/v/", "OZ061217.lzh"), hdata + "OD061217.CSV");
  EXPECT_EQ(OddsFilePath("/v/", "OZ0612"), hdata + "OD0612.CSV");
  EXPECT_EQ(OddsFilePath("/v/", "OZ..1217.txt"), hdata + "OD..1217.CSV");
  // A double-byte character whose second byte is 0x5C is part of the name, not a separator.
  const Bytes so = ToCp932("ソ");
  EXPECT_EQ(OddsFilePath("/v/", "OZ" + so + "1217.txt"), hdata + "OD" + so + "1217.CSV");
}

// Slash, backslash, NUL, line feed and 0x7F are refused. The NUL case needs an explicit length of
// 12, since a C string would end there, and the literals are split so that the escapes do not take
// in the digits that follow.
TEST(OddsFilePath, BytesThatWouldNameAFileElsewhereAreRefused) {
  const std::vector<Bytes> names = {"OZ/../x.txt", "OZ..\\..\\.txt",
                                    Bytes("OZ06\0"
                                          "217.txt",
                                          12),
                                    "OZ06\n217.txt",
                                    "OZ06\x7f"
                                    "217.txt"};
  for (const Bytes& name : names) {
    try {
      OddsFilePath("/v/", name);
      ADD_FAILURE() << "accepted " << name;
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), msg::Format(msg::UnsafeOddsName(), name));
    }
  }
}

// The name is checked even when there are no records to convert.
TEST(ConvertOdds, AnUnsafeNameWritesNothing) {
  TempFolder host;
  fs::create_directories(host.path() / "HDATA");
  EXPECT_THROW(ConvertOnDisk({}, "OZ..\\x.txt", host.HostSettings()), Error);
  EXPECT_TRUE(fs::is_empty(host.path() / "HDATA"));
}

}  // namespace
}  // namespace orvane
