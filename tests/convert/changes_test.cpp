#include "convert/changes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "convert/comment_file.h"
#include "fixtures.h"
#include "support/temp_dir.h"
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
