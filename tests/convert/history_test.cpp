#include "convert/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "convert/command.h"
#include "support/folder_snapshot.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::DataFiles;
using test::ReadAll;
using test::WriteAll;

// A pre-race record of 46 bytes: the horse's key, the odds index in columns 26-30, the gear-change
// code in column 46.
Bytes PreRaceRecord(std::string_view horse, std::string_view odds, char gear = ' ') {
  Bytes record = Bytes(horse) + Bytes(15, ' ') + Bytes(odds) + Bytes(15, ' ') + gear;
  return record;
}

Settings OddsIndexOnly(const fs::path& folder) {
  Settings settings;
  SetDefaultSettings(settings, *BytesFromPath(folder) + kPathSeparator);
  settings.Layout(63, CommentKind::Prediction) = {true, 0, "O:", ""};
  return settings;
}

// A data folder with a note of the user's in the prediction file of meeting 059931, no result
// file, and a pre-race file of two meetings whose second one stops the run with a gear-change
// code that is not a number, after the first meeting has been saved.
class StoppedRun : public testing::Test {
 protected:
  StoppedRun() {
    fs::create_directories(folder_.path() / "MDATA");
    WriteAll(folder_.path() / "MDATA" / u8"MD993東.DAT",
             "0599311299"
             "0a note\r\n");
    WriteLines(*BytesFromPath(input_),
               {PreRaceRecord("0599311201", " 12.0"), PreRaceRecord("0599311202", "  8.5"),
                PreRaceRecord("0699311201", "  3.3", 'A')});
    before_ = DataFiles(folder_.path());
  }

  // The run, which stops with the code's error.
  void RunAndStop() {
    EXPECT_THROW(RunCommand(InputKind::PreRace, *BytesFromPath(input_), settings_), Error);
    ASSERT_NE(DataFiles(folder_.path()), before_);
  }

  test::TempDir folder_;
  Settings settings_ = OddsIndexOnly(folder_.path());
  const fs::path input_ = folder_.path() / "TY993112.txt";
  test::Snapshot before_;
};

TEST_F(StoppedRun, UndoTakesBackTheMeetingsItSaved) {
  RunAndStop();
  const std::vector<HistoryEntry> history = ReadHistory(settings_.hostFolder);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].source, "TY993112.txt");
  EXPECT_EQ(history[0].files.size(), 2u);  // MD and MS of the first meeting

  const UndoReport report = UndoLastImport(settings_.hostFolder, false);
  EXPECT_EQ(report.outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(DataFiles(folder_.path()), before_);
  EXPECT_TRUE(ReadHistory(settings_.hostFolder).at(0).undone);
  EXPECT_EQ(UndoLastImport(settings_.hostFolder, false).outcome,
            UndoReport::Outcome::NothingToUndo);
}

// The history is kept whole before the first rename: when it cannot be written, nothing is
// replaced, and the run says why.
TEST_F(StoppedRun, AHistoryThatCannotBeWrittenReplacesNothing) {
  WriteAll(folder_.path() / "OrvaneBackup", "a file in the way");
  before_ = DataFiles(folder_.path());
  try {
    RunCommand(InputKind::PreRace, *BytesFromPath(input_), settings_);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), msg::Format(msg::CannotCreate(),
                                    settings_.hostFolder + "OrvaneBackup" + kPathSeparator));
  }
  EXPECT_EQ(DataFiles(folder_.path()), before_);
}

// The backup of a replaced file is the old file itself, by a second name, where the file system
// gives one; a file on another volume (reached through a link) cannot be linked and is copied.
// Either way the backup keeps the bytes through the replacement, and undo puts them back.
TEST_F(StoppedRun, TheBackupIsALinkToTheOldFileWhereLinksWorkAndACopyElsewhere) {
  const Bytes note = *BytesFromPath(folder_.path() / "MDATA" / u8"MD993東.DAT");
  const FileStamp old = StatusOf(note).stamp;
  // The other comment file, through a link, on another volume where the machine has one.
  std::optional<fs::path> elsewhere;
  std::error_code error;
  if (fs::is_directory("/dev/shm", error)) {
    elsewhere = fs::path("/dev/shm") / ("orvane-test-" + std::to_string(std::random_device()()));
    fs::create_directories(*elsewhere, error);
    WriteAll(*elsewhere / "ms.dat", "0599311299\r\n");
    fs::create_symlink(*elsewhere / "ms.dat", folder_.path() / "MDATA" / u8"MS993東.DAT", error);
    if (error || StatusOf(*BytesFromPath(*elsewhere)).stamp.volume == old.volume) {
      fs::remove(folder_.path() / "MDATA" / u8"MS993東.DAT", error);
      fs::remove_all(*elsewhere, error);
      elsewhere.reset();
    }
  }
  before_ = DataFiles(folder_.path());
  const Bytes away = elsewhere ? *BytesFromPath(*elsewhere / "ms.dat") : Bytes();
  const std::string awayBefore = elsewhere ? ReadAll(*elsewhere / "ms.dat") : std::string();

  RunAndStop();
  const HistoryEntry entry = ReadHistory(settings_.hostFolder).at(0);
  int kept = 0;
  for (const HistoryFile& file : entry.files) {
    if (file.path == note) {
      const FileStamp copy = StatusOf(file.copy).stamp;
      EXPECT_EQ(copy.identity, old.identity);
      EXPECT_EQ(copy.volume, old.volume);
      EXPECT_NE(StatusOf(note).stamp.identity, old.identity);  // the new file came by a rename
      ++kept;
    } else if (file.path == away) {
      EXPECT_NE(StatusOf(file.copy).stamp.volume, StatusOf(away).stamp.volume);
      EXPECT_EQ(ReadAll(PathFromBytes(file.copy)), awayBefore);
      ++kept;
    }
  }
  EXPECT_EQ(kept, elsewhere ? 2 : 1);

  EXPECT_EQ(UndoLastImport(settings_.hostFolder, false).outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(DataFiles(folder_.path()), before_);
  if (elsewhere) {
    EXPECT_EQ(ReadAll(*elsewhere / "ms.dat"), awayBefore);
    fs::remove_all(*elsewhere, error);
  }
}

TEST_F(StoppedRun, ADamagedCopyInTheHistoryTouchesNothing) {
  RunAndStop();
  const test::Snapshot imported = DataFiles(folder_.path());
  const HistoryFile kept = ReadHistory(settings_.hostFolder).at(0).files.at(0);
  ASSERT_TRUE(kept.existed);
  WriteAll(PathFromBytes(kept.copy), ReadAll(PathFromBytes(kept.copy)) + "x");
  const UndoReport report = UndoLastImport(settings_.hostFolder, true);
  EXPECT_EQ(report.outcome, UndoReport::Outcome::Damaged);
  EXPECT_EQ(report.entry.damage, msg::Format(msg::HistoryCopyDamaged(), kept.copy));
  EXPECT_EQ(DataFiles(folder_.path()), imported);
  EXPECT_FALSE(ReadHistory(settings_.hostFolder).at(0).undone);
}

}  // namespace
}  // namespace orvane
