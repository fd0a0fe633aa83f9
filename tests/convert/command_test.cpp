#include "convert/command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "convert/comment_file.h"
#include "convert/history.h"
#include "fixtures.h"
#include "support/temp_dir.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A horse data import of three meetings stopped when the second is left: the files of the first
// two are written as an import writes them, those of the third are not touched, and the result
// says so and counts what was written. Like any run, it is kept in the history: undo takes the
// saved meetings back.
TEST(RunCommandTest, ACancelledImportKeepsTheMeetingsSavedBeforeTheStop) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;  // IDM, columns 55-59
  const auto md = [&](std::string_view meeting) {
    return CommentFilePath(settings.hostFolder, CommentKind::Prediction, meeting);
  };
  const Bytes third = md("079931");
  WriteFileBytes(third,
                 "0799311201"
                 "0"
                 "left alone\r\n");
  const auto record = [](std::string_view key, char digit) {
    return Bytes(key) + Bytes(600, digit);
  };
  WriteLines(settings.hostFolder + "KYA99312.txt",
             {record("0599311201", '1'), record("0699311201", '2'), record("0799311201", '3')});

  int asked = 0;
  RunOptions options;
  options.cancelRequested = [&] { return ++asked == 2; };
  const CommandResult result =
      RunCommand(InputKind::Horse, settings.hostFolder + "KYA99312.txt", settings, options);

  EXPECT_EQ(result.outcome, CommandOutcome::Cancelled);
  EXPECT_EQ(result.message, msg::Cancelled());
  EXPECT_EQ(result.changes.size(), 4u);  // MD and MS of each meeting saved
  EXPECT_EQ(ReadFileBytes(md("059931")).substr(0, 20), "05993112010IDM:11111");
  EXPECT_EQ(ReadFileBytes(md("069931")).substr(0, 20), "06993112010IDM:22222");
  EXPECT_EQ(ReadFileBytes(third),
            "0799311201"
            "0"
            "left alone\r\n");
  EXPECT_FALSE(FileExists(CommentFilePath(settings.hostFolder, CommentKind::Result, "079931")));

  EXPECT_EQ(UndoLastImport(settings.hostFolder, false).outcome, UndoReport::Outcome::Restored);
  for (const char* meeting : {"059931", "069931"}) {
    EXPECT_FALSE(FileExists(md(meeting))) << meeting;
    EXPECT_FALSE(FileExists(CommentFilePath(settings.hostFolder, CommentKind::Result, meeting)));
  }
  EXPECT_EQ(ReadFileBytes(third),
            "0799311201"
            "0"
            "left alone\r\n");
}

}  // namespace
}  // namespace orvane
