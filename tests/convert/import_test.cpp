#include "convert/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert/comment_file.h"
#include "convert/data_folder.h"
#include "convert/formatters.h"
#include "fixtures.h"
#include "support/temp_dir.h"
#include "text/error.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

using test::B;
using test::Blanks;

constexpr auto kP = CommentKind::Prediction;
constexpr auto kR = CommentKind::Result;

// Two items stand for an importer: item 0 is columns 11-13 as they stand, item 1 a running-style
// code in column 14, so that a letter there stops the run whether or not the item is enabled.
constexpr FieldRow kBothItems[] = {{0, 11, 3, nullptr}, {1, 14, 1, FormatRunningStyle}};
const std::span<const FieldRow> kItemZero = std::span(kBothItems).first(1);

// Settings in which only item 0 is written, into the prediction comment at byte 0 as "P:" + value.
Settings PredictionOnly(const Bytes& host = "H/") {
  Settings settings = test::DefaultSettings(host);
  test::Enable(settings, 0, kP, 0, "P:", "");
  return settings;
}

Bytes PathOf(CommentKind kind, std::string_view meetingKey, const Bytes& host = "H/") {
  return CommentFilePath(host, kind, meetingKey);
}

// A comment line: key, kind digit, comment padded with blanks to 60 bytes.
Bytes Line(std::string_view horse, char digit, std::string_view comment) {
  Bytes line = Bytes(horse) + digit + Bytes(comment);
  if (line.size() < 71) line += Blanks(71 - line.size());
  return line;
}

TEST(ImportCommentsTest, KeepsOtherLinesAndMovesProcessedHorsesToTheEndInInputOrder) {
  MemoryCommentStore store;
  store.files[PathOf(kP, "059931")] = JoinLines({
      Line("0599311201", '0', "old comment one"), Line("0599311202", '0', "untouched"),
      Line("0599311203", '1', "old comment three"),  // wrong kind digit: rewritten as "0"
      Line("0599311204", '0', ""),                   // blank but not processed: stays
  });
  store.files[PathOf(kR, "059931")] = JoinLines({
      Line("0599311201", '1', ""),      // processed and still blank: its line goes
      Line("0599311203", '0', "keep"),  // no result item enabled: same text, moved, digit "1"
      Line("0599311209", '1', "x"),
  });
  const Settings settings = PredictionOnly();
  ImportComments(
      {test::Record("0599311203", 20, {{11, "333"}}), test::Record("0599311201", 20, {{11, "111"}}),
       test::Record("0599311205", 20, {{11, "555"}})},
      settings, kBothItems, store);

  EXPECT_EQ(
      store.files[PathOf(kP, "059931")],
      JoinLines({Line("0599311202", '0', "untouched"), Line("0599311204", '0', ""),
                 Line("0599311203", '0', "P:333omment three"),
                 Line("0599311201", '0', "P:111omment one"), Line("0599311205", '0', "P:555")}));
  EXPECT_EQ(store.files[PathOf(kR, "059931")],
            JoinLines({Line("0599311209", '1', "x"), Line("0599311203", '1', "keep")}));
  EXPECT_EQ(store.saves, (Lines{PathOf(kP, "059931"), PathOf(kR, "059931")}));
}

TEST(ImportCommentsTest, DuplicateKeysShortAndLongLines) {
  MemoryCommentStore store;
  const Bytes sixty(60, 'c');
  store.files[PathOf(kP, "059931")] = JoinLines({
      Line("0599311201", '0', "first"),
      "0599311202"
      "0" +
          Bytes(29, 'x'),  // 40 bytes: a 29-byte comment, not padded
      Line("0599311201", '0', "second"),
      "0599311203"
      "0" +
          sixty + "TAIL",  // bytes after column 71 do not survive a rewrite
  });
  const Settings settings = PredictionOnly();
  ImportComments(
      {test::Record("0599311201", 13, {{11, "AAA"}}), test::Record("0599311202", 13, {{11, "BBB"}}),
       test::Record("0599311203", 13, {{11, "CCC"}})},
      settings, kItemZero, store);
  EXPECT_EQ(store.files[PathOf(kP, "059931")],
            JoinLines({Line("0599311201", '0', "second"), Line("0599311201", '0', "P:AAA"),
                       "0599311202"
                       "0"
                       "P:BBB" +
                           Bytes(24, 'x'),
                       "0599311203"
                       "0"
                       "P:CCC" +
                           sixty.substr(5)}));
}

TEST(ImportCommentsTest, HorseSeenTwiceStartsFromItsFirstResult) {
  MemoryCommentStore store;
  Settings settings = PredictionOnly();
  test::Enable(settings, 0, kR, 4, "R:", "");
  ImportComments({test::Record("0599311201", 14, {{11, "one"}}),
                  test::Record("0599311201", 14, {{11, "two"}})},
                 settings, kBothItems, store);
  EXPECT_EQ(store.files[PathOf(kP, "059931")], JoinLines({Line("0599311201", '0', "P:two")}));
  EXPECT_EQ(store.files[PathOf(kR, "059931")], JoinLines({Line("0599311201", '1', "    R:two")}));
}

// The next day goes on in the same files, which are saved once, when the run ends.
TEST(ImportCommentsTest, DayChangeGoesOnInTheSameFiles) {
  MemoryCommentStore store;
  const Settings settings = PredictionOnly();
  ImportComments(
      {test::Record("0599311201", 14, {{11, "d1a"}}), test::Record("0599321201", 14, {{11, "d2a"}}),
       test::Record("0599321202", 14, {{11, "d2b"}})},
      settings, kBothItems, store);
  const Bytes md = PathOf(kP, "059931");
  const Bytes ms = PathOf(kR, "059931");
  EXPECT_EQ(store.saves, (Lines{md, ms}));
  EXPECT_EQ(store.files[md],
            JoinLines({Line("0599311201", '0', "P:d1a"), Line("0599321201", '0', "P:d2a"),
                       Line("0599321202", '0', "P:d2b")}));
  EXPECT_EQ(store.files[ms], "");
}

TEST(ImportCommentsTest, InterleavedMeetingsLoseNothing) {
  MemoryCommentStore store;
  const Settings settings = PredictionOnly();
  ImportComments(
      {test::Record("0599311201", 14, {{11, "a1 "}}), test::Record("0699311201", 14, {{11, "b1 "}}),
       test::Record("0599311202", 14, {{11, "a2 "}})},
      settings, kBothItems, store);
  const Bytes a = PathOf(kP, "059931");
  const Bytes b = PathOf(kP, "069931");
  // Each meeting once, in the order they were last left.
  EXPECT_EQ(store.saves, (Lines{b, PathOf(kR, "069931"), a, PathOf(kR, "059931")}));
  EXPECT_EQ(store.files[a],
            JoinLines({Line("0599311201", '0', "P:a1 "), Line("0599311202", '0', "P:a2 ")}));
  EXPECT_EQ(store.files[b], JoinLines({Line("0699311201", '0', "P:b1 ")}));
}

// The paths saved, in the order of their last saves: the order in which a store writes them.
Lines LastSaves(const Lines& saves) {
  Lines last;
  for (auto save = saves.rbegin(); save != saves.rend(); ++save) {
    if (std::find(last.begin(), last.end(), *save) == last.end()) last.insert(last.begin(), *save);
  }
  return last;
}

// A run that comes back to a meeting, soon (the files it left are at hand) or after many others,
// gives the files and the order of last saves of one run per record, each of which loads what the
// one before saved: coming back is the same as reading the saved bytes again. The files hold a note
// of the user's and a key twice; a horse comes back too, and a day change returns to the same
// files.
TEST(ImportCommentsTest, ComingBackToAMeetingIsReadingItsSavedFilesAgain) {
  Settings settings = PredictionOnly();
  test::Enable(settings, 0, kR, 4, "R:", "");
  MemoryCommentStore before;
  for (const char* course : {"01", "02", "03", "04", "05", "06"}) {
    const Bytes key = Bytes(course) + "9931";
    before.files[PathOf(kP, key)] =
        JoinLines({Line(key + "1201", '0', "old"), Line(key + "1299", '0', "note"),
                   Line(key + "1201", '0', "twice")});
  }
  Lines records;
  const auto add = [&](const char* course, const Bytes& rest) {  // each a value of its own
    records.push_back(
        test::Record(Bytes(course) + rest, 14, {{11, std::to_string(100 + records.size())}}));
  };
  // Days 1 and 2 of three meetings, then others, then back; then back and forth between two.
  const std::pair<std::vector<const char*>, const char*> rounds[] = {
      {{"01", "02", "03"}, "99311201"},
      {{"01", "02", "03"}, "99321202"},
      {{"04", "05", "06", "01"}, "99311201"},
      {{"02", "01", "06", "03"}, "99321201"},
  };
  for (const auto& [courses, rest] : rounds) {
    for (const char* course : courses) add(course, rest);
  }
  int horse = 10;  // a new horse at each visit, so that every visit leaves a line of its own
  for (const char* course : {"04", "05", "04", "05", "04"})
    add(course, "993312" + std::to_string(horse++));

  MemoryCommentStore one = before;
  ImportComments(records, settings, kBothItems, one);
  MemoryCommentStore each = before;
  for (const Bytes& record : records) ImportComments({record}, settings, kBothItems, each);
  EXPECT_EQ(one.files, each.files);
  EXPECT_EQ(LastSaves(one.saves), LastSaves(each.saves));
}

TEST(ImportCommentsTest, RacecourseCodesWithoutAName) {
  const Bytes mdata = "H/MDATA" + Bytes(1, kPathSeparator);
  const std::pair<Bytes, Bytes> cases[] = {
      {"0099311201", mdata + "MD993.DAT"},
      {"1199311201", mdata + "MD993.DAT"},
      {"  99311201", mdata + "MD993.DAT"},
      {" 599311201", mdata + B("MD993東.DAT")},
  };
  for (const auto& [record, path] : cases) {
    MemoryCommentStore store;
    const Settings settings = PredictionOnly();
    ImportComments({record}, settings, kItemZero, store);
    EXPECT_EQ(store.saves.front(), path) << record;
    EXPECT_EQ(store.files[path], JoinLines({Line(record, '0', "P:")}));
  }
}

TEST(ImportCommentsTest, EmptyInputWritesNothing) {
  MemoryCommentStore store;
  const Settings settings = PredictionOnly();
  ImportComments(Lines{}, settings, kBothItems, store);
  EXPECT_TRUE(store.saves.empty());
}

// The stop is granted at the stopAt-th time it is asked for (0: never). It is asked for at each
// change of meeting, after the meeting left has been saved, and nowhere else.
struct StopCase {
  const char* name;
  int stopAt;
  RunEnd end;
  Lines saved;        // meeting keys, each saved MD then MS
  std::size_t asked;  // times the stop was asked for
  std::size_t done;   // records done when the run ended
};

class ImportStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(ImportStopTest, StopsOnlyWhenAMeetingIsLeftAndReportsEveryRecord) {
  const StopCase& c = GetParam();
  const Lines records = {test::Record("0599311201", 14), test::Record("0599311202", 14),
                         test::Record("0699311201", 14), test::Record("0799311201", 14)};
  std::vector<std::pair<std::size_t, std::size_t>> reports;
  int asked = 0;
  RunControl control;
  control.progress = [&](std::size_t done, std::size_t total) {
    reports.emplace_back(done, total);
  };
  control.cancelRequested = [&] { return ++asked == c.stopAt; };
  MemoryCommentStore store;
  const Settings settings = PredictionOnly();
  EXPECT_EQ(ImportComments(records, settings, kItemZero, store, control), c.end);

  Lines saves;
  for (const Bytes& key : c.saved) saves.insert(saves.end(), {PathOf(kP, key), PathOf(kR, key)});
  EXPECT_EQ(store.saves, saves);
  EXPECT_EQ(std::size_t(asked), c.asked);
  ASSERT_EQ(reports.size(), c.done + 1);
  for (std::size_t i = 0; i <= c.done; ++i)
    EXPECT_EQ(reports[i], std::make_pair(i, std::size_t(4)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportStopTest,
    testing::Values(
        StopCase{"Never", 0, RunEnd::Finished, {"059931", "069931", "079931"}, 2, 4},
        StopCase{"LeavingTheFirstMeeting", 1, RunEnd::Cancelled, {"059931"}, 1, 2},
        StopCase{"LeavingTheSecondMeeting", 2, RunEnd::Cancelled, {"059931", "069931"}, 2, 3},
        // Asked for in the last meeting: no change of meeting follows to stop at.
        StopCase{"InTheLastMeeting", 3, RunEnd::Finished, {"059931", "069931", "079931"}, 2, 4}),
    [](const testing::TestParamInfo<StopCase>& param) { return param.param.name; });

// Beyond a hundred records progress is reported as its percentage changes, the last record
// included, and before an error with the records done, so that the caller can name the record.
TEST(ImportCommentsTest, ReportsEachPercentAndTheRecordsDoneBeforeAnError) {
  Lines records;
  for (int i = 0; i < 250; ++i) records.push_back(test::Record("0599311201", 14, {{14, "1"}}));
  records[180] = test::Record("0599311201", 14, {{14, "x"}});
  for (const std::size_t total : {std::size_t{180}, std::size_t{250}}) {
    std::vector<std::size_t> reports;
    RunControl control;
    control.progress = [&](std::size_t done, std::size_t all) {
      EXPECT_EQ(all, total);
      reports.push_back(done);
    };
    MemoryCommentStore store;
    const Lines input(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(total));
    std::vector<std::size_t> want;
    for (std::size_t done = 0; done <= std::min<std::size_t>(total, 180); ++done) {
      if (done == 0 || done == 180 || done * 100 / total != (done - 1) * 100 / total)
        want.push_back(done);
    }
    if (total == 180) {
      ImportComments(input, PredictionOnly(), kBothItems, store, control);
    } else {
      EXPECT_THROW(ImportComments(input, PredictionOnly(), kBothItems, store, control), Error);
    }
    EXPECT_EQ(reports, want) << total;
  }
}

// Files of the meeting the error happens in.
const Lines kMeetingB = {
    "0699311201"
    "0"
    "kept as it was",
    "0699311202"
    "0"
    "this too"};

struct FailureCase {
  const char* name;
  Bytes secondMeetingRecord;  // the first record after meeting A
  Bytes error;                // the error's text
};

class ImportFailureTest : public testing::TestWithParam<FailureCase> {};

// Meeting A is saved when B is entered; whatever stops the run in B leaves A written and B's
// files as they were.
TEST_P(ImportFailureTest, KeepsEarlierMeetingsAndLeavesTheCurrentOneUnsaved) {
  const FailureCase& c = GetParam();
  MemoryCommentStore store;
  const Bytes bPath = PathOf(kP, "069931");
  store.files[bPath] = JoinLines(kMeetingB);
  const Settings settings = PredictionOnly();
  try {
    ImportComments({test::Record("0599311201", 14, {{11, "a1 1"}}), c.secondMeetingRecord,
                    test::Record("0699311203", 14, {{11, "b3 1"}})},
                   settings, kBothItems, store);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Text(), c.error);
  }
  EXPECT_EQ(store.saves, (Lines{PathOf(kP, "059931"), PathOf(kR, "059931")}));
  EXPECT_EQ(store.files[PathOf(kP, "059931")], JoinLines({Line("0599311201", '0', "P:a1 ")}));
  EXPECT_EQ(store.files[bPath], JoinLines(kMeetingB));
  EXPECT_EQ(store.files.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFailureTest,
    testing::Values(
        FailureCase{"CodeInRecordOfMeetingB", test::Record("0699311201", 14, {{11, "b1 A"}}),
                    B("'A' は数値ではありません")},
        FailureCase{"CodeBeyondTheEndOfAShortRecord", "0699311201", B("'' は数値ではありません")},
        FailureCase{"RacecourseCodeNoNumber", "XX99311201", B("'XX' は数値ではありません")},
        FailureCase{"EmptyLine", "", B("'' は数値ではありません")},
        FailureCase{"SeparatorInKey", "06/931120101", msg::Format(msg::UnsafeMeetingKey(), "/93")},
        FailureCase{"BackslashAsTrailByte",
                    "06\x95\\"
                    "31120101",
                    msg::Format(msg::UnsafeMeetingKey(),
                                "\x95\\"
                                "3")},
        FailureCase{"ControlByteInKey",
                    "0699\x01"
                    "1120101",
                    msg::Format(msg::UnsafeMeetingKey(), "99\\x01")}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

void OnDisk(const Settings& settings, const std::function<void(CommentStore&)>& run) {
  RunInDataFolder(settings.hostFolder, {}, run);
}

// Through the disk: the same loop through the data folder's transaction, in a fresh folder.

TEST(ImportCommentsOnDisk, RewritesTheFilesWholeWithCrLf) {
  test::TempDir dir;
  const Bytes host = test::HostOf(dir.path());
  std::filesystem::create_directory(dir.path() / "MDATA");
  const Bytes md = PathOf(kP, "059931", host);
  WriteFileBytes(md,
                 "0599311209"
                 "0"
                 "other\n" +
                     Line("0599311201", '0', "old") + "\r");
  const Settings settings = PredictionOnly(host);
  OnDisk(settings, [&](CommentStore& disk) {
    ImportComments({test::Record("0599311201", 14, {{11, "new"}})}, settings, kBothItems, disk);
  });
  EXPECT_EQ(ReadFileBytes(md),
            "0599311209"
            "0"
            "other\r\n" +
                Line("0599311201", '0', "P:new") + "\r\n");
  EXPECT_EQ(ReadFileBytes(PathOf(kR, "059931", host)), "");
}

TEST(ImportCommentsOnDisk, MissingMdataStopsAtTheFirstSave) {
  test::TempDir dir;
  const Bytes host = test::HostOf(dir.path());
  const Settings settings = PredictionOnly(host);
  try {
    OnDisk(settings, [&](CommentStore& disk) {
      ImportComments({test::Record("0599311201", 13)}, settings, kItemZero, disk);
    });
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Text(), msg::Format(msg::CannotCreate(), PathOf(kP, "059931", host)));
  }
  // Nothing but the Windows build's folder lock, a file Orvane.lock (see text/file_system.h).
  std::filesystem::remove(dir.path() / "Orvane.lock");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ImportCommentsOnDisk, ErrorInSecondMeetingKeepsTheFirstWritten) {
  test::TempDir dir;
  const Bytes host = test::HostOf(dir.path());
  std::filesystem::create_directory(dir.path() / "MDATA");
  const Bytes bPath = PathOf(kP, "069931", host);
  const Bytes bBytes =
      "0699311201"
      "0"
      "kept\n";  // LF only: proof that nobody rewrote it
  WriteFileBytes(bPath, bBytes);
  const Settings settings = PredictionOnly(host);
  EXPECT_THROW(OnDisk(settings,
                      [&](CommentStore& disk) {
                        ImportComments({test::Record("0599311201", 14, {{11, "a1 1"}}),
                                        test::Record("0699311201", 14, {{11, "b1 A"}})},
                                       settings, kBothItems, disk);
                      }),
               Error);
  EXPECT_EQ(ReadFileBytes(PathOf(kP, "059931", host)), Line("0599311201", '0', "P:a1 ") + "\r\n");
  EXPECT_EQ(ReadFileBytes(PathOf(kR, "059931", host)), "");
  EXPECT_EQ(ReadFileBytes(bPath), bBytes);
  EXPECT_FALSE(FileExists(PathOf(kR, "069931", host)));
}

}  // namespace
}  // namespace orvane
