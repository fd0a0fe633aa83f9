#include "convert/changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "convert/comment_file.h"
#include "convert/importers.h"
#include "fixtures.h"
#include "support/temp_dir.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::Blanks;

constexpr auto kP = CommentKind::Prediction;
constexpr auto kR = CommentKind::Result;

Bytes Line(std::string_view horse, char digit, std::string_view comment) {
  Bytes line = Bytes(horse) + digit + Bytes(comment);
  if (line.size() < 71) line += Blanks(71 - line.size());
  return line;
}

void ExpectCounts(const FileChange& change, int changed, int added, int kept) {
  EXPECT_EQ(change.changed, changed) << change.path;
  EXPECT_EQ(change.added, added) << change.path;
  EXPECT_EQ(change.kept, kept) << change.path;
}

TEST(CountChangeTest, TellsChangedAddedAndKeptLinesApartByTheHorsesKey) {
  const Lines before = {
      Line("0599311201", '0', "same"),          Line("0599311202", '0', "old"),
      Line("0599311203", '0', "goes"),          Line("0599311204", '0', "first of two"),
      Line("0599311204", '0', "second of two"), Line("0599311205", '1', "digit fixed"),
  };
  const Lines after = {
      Line("0599311201", '0', "same"),           // moved to another place: kept
      Line("0599311202", '0', "new"),            // changed
      Line("0599311204", '0', "second of two"),  // kept; the first one rewritten: changed
      Line("0599311205", '0', "digit fixed"),    // the kind digit alone differs: changed
      Line("0599311204", '0', "first, new"),     // 03 is gone (came out blank): changed
      Line("0599311206", '0', "new horse"),      // added
  };
  ExpectCounts(CountChange("f", before, after), 4, 1, 2);
  ExpectCounts(CountChange("f", std::nullopt, after), 0, 5, 0);
  ExpectCounts(CountChange("f", before, {}), 5, 0, 0);
  ExpectCounts(CountChange("f", before, before), 0, 0, 6);
  ExpectCounts(CountChange("f", std::nullopt, {}), 0, 0, 0);
}

// The figures as plainly as they can be had: every key's lines before and after as two multisets.
FileChange CountByMap(const std::optional<Lines>& before, const Lines& after) {
  std::map<Bytes, std::pair<std::multiset<Bytes>, std::multiset<Bytes>>> horses;
  for (const Bytes& line : before.value_or(Lines{}))
    horses[line.substr(0, kHorseKeyBytes)].first.insert(line);
  for (const Bytes& line : after) horses[line.substr(0, kHorseKeyBytes)].second.insert(line);
  FileChange change{"f"};
  for (const auto& [key, sides] : horses) {
    const auto& [was, is] = sides;
    for (auto line = was.begin(); line != was.end(); line = was.upper_bound(*line))
      change.kept += static_cast<int>(std::min(was.count(*line), is.count(*line)));
    if (was.empty()) {
      change.added += 1;
    } else if (was != is) {
      change.changed += 1;
    }
  }
  return change;
}

// Files made of few keys, so that keys and whole lines repeat: full keys that differ in their last
// byte alone or in bytes above 0x7F, lines shorter than a key (prefixes of the keys, "AB" beside
// "AB\0", empty lines), tails that come and go. After is made from before; each side is sorted,
// shuffled, or (after) holds before's keys in their places, so that every way through the count
// is taken: nothing to sort, one side or both to sort, one sort for both.
TEST(CountChangeTest, AgreesWithAPlainCountOnGeneratedFiles) {
  const Bytes zero(1, '\0');
  const std::vector<Bytes> keys = {
      "0599311201",
      "0599311202",
      "059931120" + zero,
      Bytes("\x82\xa0") + "99311201",
      Bytes("\xff\xa0") + "99311201",
      "",
      "0",
      "05993112",
      "059931120",
      "05" + zero,
      "05",
  };
  const std::vector<Bytes> tails = {"", " ", "a", "b", "0note", zero};
  // kInPlace: after holds before's keys in the same places, some of them with another tail.
  enum class Order { kSorted, kShuffled, kInPlace };
  using enum Order;
  struct Case {
    std::size_t lines;
    std::size_t keys;  // how many of the keys above are drawn from
    Order before;
    Order after;
  };
  const Case cases[] = {
      {6, 3, kSorted, kSorted},     {6, 11, kSorted, kSorted},       {20, 11, kShuffled, kSorted},
      {20, 11, kSorted, kShuffled}, {20, 11, kShuffled, kShuffled},  {40, 2, kShuffled, kShuffled},
      {20, 11, kSorted, kInPlace},  {20, 11, kShuffled, kInPlace},   {40, 2, kShuffled, kInPlace},
      {300, 11, kSorted, kSorted},  {300, 11, kShuffled, kShuffled},
  };
  std::mt19937 random(14);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const auto line = [&](std::size_t keyCount) {
    const Bytes& key = keys[pick(keyCount)];
    return key.size() < kHorseKeyBytes ? key : key + tails[pick(tails.size())];
  };
  const auto order = [&random](Lines& lines, Order how) {
    if (how == kSorted) std::sort(lines.begin(), lines.end());
    if (how == kShuffled) std::shuffle(lines.begin(), lines.end(), random);
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 200; ++round) {
      Lines before;
      for (std::size_t k = pick(c.lines + 1); k > 0; --k) before.push_back(line(c.keys));
      order(before, c.before);
      Lines after;
      for (const Bytes& was : before) {
        if (c.after == kInPlace) {
          const bool retail = was.size() >= kHorseKeyBytes && pick(3) == 0;
          after.push_back(retail ? was.substr(0, kHorseKeyBytes) + tails[pick(tails.size())] : was);
          continue;
        }
        switch (pick(5)) {
          case 0: break;                                  // gone
          case 1: after.push_back(line(c.keys)); break;   // rewritten
          case 2: after.push_back(was); [[fallthrough]];  // doubled
          default: after.push_back(was);                  // kept
        }
      }
      if (c.after != kInPlace) {
        for (std::size_t k = pick(4); k > 0; --k) after.push_back(line(c.keys));  // new ones
        order(after, c.after);
      }

      for (const auto& side : {std::optional<Lines>(before), std::optional<Lines>()}) {
        const FileChange expected = CountByMap(side, after);
        const FileChange got = CountChange("f", side, after);
        const auto figures = [](const FileChange& f) {
          return std::to_string(f.changed) + "/" + std::to_string(f.added) + "/" +
                 std::to_string(f.kept);
        };
        EXPECT_EQ(figures(got), figures(expected))
            << testing::PrintToString(side) << " -> " << testing::PrintToString(after);
      }
    }
  }
}

// The figures the import counts as it goes (and the compare it falls back on) against the plain
// count, on generated runs: comment files whose horses have one line, two lines or none, a line
// shorter than a key, a note of the user's; records of seven meetings in turn, so that meetings
// are kept, left and loaded again, horses met twice, records too short for a whole key, values
// that leave a line as it was, change it, or blank it out of the file; a short record stops the
// import with an error, after which the meetings left are saved as they were left.
TEST(ChangeRecorderTest, ImportFiguresAgreeWithAPlainCountOnGeneratedRuns) {
  Settings settings = test::DefaultSettings("h/");
  for (int item = 0; item < kItemCount; ++item) {
    for (const CommentKind kind : {kP, kR}) settings.Layout(item, kind).enabled = false;
  }
  test::Enable(settings, 63, kP, 0, "", "");  // a blank value leaves a blank comment
  test::Enable(settings, 63, kR, 10, "O:", "");
  const std::vector<Bytes> meetings = {"059931", "069931", "059932", "079931",
                                       "089931", "099931", "109931"};
  const std::vector<Bytes> values = {" 12.0", "  8.5", "     "};
  struct Case {
    int meetings;     // drawn from
    int horses;       // per meeting
    int records;      // at most
    bool shortLines;  // some records and lines shorter than a key
  };
  const Case cases[] = {{1, 4, 6, false}, {3, 4, 20, false}, {7, 3, 40, false}, {7, 3, 40, true}};
  std::mt19937 random(26);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 150; ++round) {
      const auto horse = [&](int m, int h) {
        return meetings[static_cast<std::size_t>(m)] + "120" + std::to_string(h);
      };
      MemoryCommentStore memory;
      for (int m = 0; m < c.meetings; ++m) {
        for (const CommentKind kind : {kP, kR}) {
          if (pick(5) == 0) continue;  // no file
          Lines lines;
          for (int h = 0; h < c.horses; ++h) {
            for (int k = pick(3) == 0 ? 2 : pick(3) == 0 ? 0 : 1; k > 0; --k) {
              const Bytes& value = values[static_cast<std::size_t>(pick(2))];
              lines.push_back(Line(horse(m, h), kind == kP ? '0' : '1',
                                   kind == kP ? value : Blanks(10) + "O:" + value));
            }
          }
          if (c.shortLines && pick(2) == 0) lines.push_back("0599");
          if (pick(3) == 0) lines.push_back(Line("0599319999", '0', "the user's own note"));
          std::shuffle(lines.begin(), lines.end(), random);
          memory.files[CommentFilePath("h/", kind, meetings[static_cast<std::size_t>(m)])] =
              JoinLines(lines);
        }
      }
      const std::map<Bytes, Bytes> before = memory.files;
      Lines records;
      for (int r = pick(c.records) + 1; r > 0; --r) {
        const int m = pick(c.meetings);
        const Bytes key = horse(m, pick(c.horses + 1));
        const std::size_t length = c.shortLines && pick(8) == 0 ? 8 : 46;
        records.push_back(
            test::Record(key, length, {{26, values[static_cast<std::size_t>(pick(3))]}}));
      }
      ChangeRecorder recorder(memory);
      try {
        ImportPreRaceData(records, settings, recorder);
      } catch (const Error&) {
        // A record too short for its last field stops the import: the meetings left are saved.
      }

      for (const FileChange& got : recorder.Changes()) {
        const auto was = before.find(got.path);
        const FileChange expected =
            CountByMap(was == before.end() ? std::nullopt : std::optional(SplitLines(was->second)),
                       SplitLines(memory.files.at(got.path)));
        const auto figures = [](const FileChange& f) {
          return std::to_string(f.changed) + "/" + std::to_string(f.added) + "/" +
                 std::to_string(f.kept);
        };
        EXPECT_EQ(figures(got), figures(expected))
            << got.path << " " << testing::PrintToString(records);
      }
    }
  }
}

// A meeting entered twice in one run (day 1, another meeting, day 2) is one entry, counted
// against the files as they were before the run; a file saved without being read first (the
// odds file) is counted against what was there.
TEST(ChangeRecorderTest, OneEntryPerFileCountedAgainstTheFileBeforeTheRun) {
  MemoryCommentStore memory;
  memory.files["a"] = JoinLines({Line("0599311201", '0', "x"), Line("0599311202", '0', "y")});
  memory.files["odds"] = JoinLines({"0599311201,old"});
  ChangeRecorder recorder(memory);
  recorder.Load("a");
  recorder.Save("a", {Line("0599311201", '0', "x"), Line("0599311202", '0', "z")});
  recorder.Load("b");
  recorder.Save("b", {Line("0699311201", '0', "b")});
  recorder.Load("a");
  recorder.Save("a", {Line("0599311202", '0', "z"), Line("0599311203", '0', "w")});
  recorder.Save("odds", {"0599311201,new", "0599311202,new"});

  const auto& changes = recorder.Changes();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].path, "a");
  ExpectCounts(changes[0], 2, 1, 0);
  EXPECT_EQ(changes[1].path, "b");
  ExpectCounts(changes[1], 0, 1, 0);
  EXPECT_EQ(changes[2].path, "odds");
  ExpectCounts(changes[2], 1, 1, 0);
}

// The whole command on a hand-made folder: three pre-race records of one meeting against an MD
// file that holds a note of the user's and two of the horses, and no MS file.
TEST(RunCommandTest, ReturnsTheFiguresOfEveryFileItWrote) {
  test::TempDir folder;
  fs::create_directories(folder.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(folder.path()));
  for (int item = 0; item < kItemCount; ++item) {
    for (const CommentKind kind : {kP, kR}) settings.Layout(item, kind).enabled = false;
  }
  test::Enable(settings, 63, kP, 0, "O:", "");

  const Bytes md = CommentFilePath(settings.hostFolder, kP, "059931");
  const Bytes ms = CommentFilePath(settings.hostFolder, kR, "059931");
  WriteLines(md, {Line("0599311201", '0', "O: 12.0 note"), Line("0599311202", '0', "O:  9.9"),
                  Line("0599311299", '0', "the user's own note")});
  const Lines records = {
      test::Record("0599311201", 46, {{26, " 12.0"}}),  // the same value: its line is kept
      test::Record("0599311202", 46, {{26, "  8.5"}}),  // a new value: changed
      test::Record("0599311203", 46, {{26, " 30.1"}}),  // no line before: added
  };
  const fs::path input = folder.path() / "TY061217.txt";
  WriteLines(*BytesFromPath(input), records);

  const CommandResult result = RunCommand(InputKind::PreRace, *BytesFromPath(input), settings);
  EXPECT_EQ(result.outcome, CommandOutcome::Completed);
  ASSERT_EQ(result.changes.size(), 2u);
  EXPECT_EQ(result.changes[0].path, md);
  ExpectCounts(result.changes[0], 1, 1, 2);
  EXPECT_EQ(result.changes[1].path, ms);  // written, and empty
  ExpectCounts(result.changes[1], 0, 0, 0);
}

}  // namespace
}  // namespace orvane
