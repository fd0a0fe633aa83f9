#include "convert/history.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert/command.h"
#include "support/folder_snapshot.h"
#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::DataFiles;
using test::Files;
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

// A data folder of two comment files, and imports made as a commit makes them: the history kept
// first, then each new file renamed into place. A second folder stands for everything outside.
class History : public testing::Test {
 protected:
  History() {
    fs::create_directories(folder_.path() / "MDATA");
    WriteAll(File("A.DAT"), "old a\r\n");
    WriteAll(File("B.DAT"), "old b\r\n");
    WriteAll(Outside("victim.txt"), "a file of someone else\r\n");
  }

  fs::path File(const std::string& name) const { return folder_.path() / "MDATA" / name; }
  fs::path Outside(const std::string& name) const { return outside_.path() / name; }
  Bytes HostPath(const std::string& relative) const {
    return host_ + *BytesFromPath(fs::path(relative).make_preferred());
  }
  fs::path HistoryFolder() const { return folder_.path() / "OrvaneBackup"; }

  // An import that writes each text into its file of MDATA, through a link where there is one.
  void Import(const std::vector<std::pair<std::string, std::string>>& writes) {
    std::vector<ReplacedFile> files;
    for (const auto& [name, after] : writes) {
      ReplacedFile file;
      file.named = HostPath("MDATA/" + name);
      file.path = *FinalPath(file.named);
      const auto now = ReadFileIfExists(file.path);
      file.existed = now.has_value();
      if (now) file.beforeChecksum = ContentChecksum(now->data);
      file.afterChecksum = ContentChecksum(after);
      files.push_back(std::move(file));
    }
    KeepInHistory(host_, "TY.txt", files);
    for (const auto& [name, after] : writes)
      WriteFileBytes(*FinalPath(HostPath("MDATA/" + name)), after);
    TidyHistory(host_);
  }

  HistoryEntry Newest() const { return ReadHistory(host_).at(0); }
  fs::path ManifestOf(const HistoryEntry& entry) const {
    return HistoryFolder() / PathFromBytes(entry.name) / "Orvane.history";
  }
  Bytes ManifestPath(const HistoryEntry& entry) const { return *BytesFromPath(ManifestOf(entry)); }

  bool MakeLink(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::is_directory(target) ? fs::create_directory_symlink(target, link, error)
                             : fs::create_symlink(target, link, error);
    return !error;
  }

  test::TempDir folder_, outside_;
  const Bytes host_ = *BytesFromPath(folder_.path()) + kPathSeparator;
};

// A name whose characters end in the byte of a backslash (ソ and 表 in CP932) is one name in the
// manifest, not split there: the import is sound and is taken back to the file's own place.
TEST_F(History, ANameWhoseCharactersEndInTheByteOfABackslashStaysOneName) {
  const fs::path file = folder_.path() / "MDATA" / u8"ソ表.DAT";
  WriteAll(file, "old\r\n");
  ReplacedFile replaced;
  replaced.named = replaced.path = *BytesFromPath(file);
  replaced.existed = true;
  replaced.beforeChecksum = ContentChecksum("old\r\n");
  replaced.afterChecksum = ContentChecksum("new\r\n");
  KeepInHistory(host_, "TY.txt", {replaced});
  WriteFileBytes(replaced.path, "new\r\n");
  TidyHistory(host_);
  const HistoryEntry entry = Newest();
  EXPECT_TRUE(entry.damage.empty()) << entry.damage;
  ASSERT_EQ(entry.files.size(), 1u);
  EXPECT_EQ(entry.files[0].path, replaced.path);
  EXPECT_TRUE(
      fs::is_regular_file(HistoryFolder() / PathFromBytes(entry.name) / "MDATA" / u8"ソ表.DAT"));
  EXPECT_EQ(UndoLastImport(host_, false).outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(ReadAll(file), "old\r\n");
}

// A link in the history named as an import (one never finished, or a finished one moved away
// and linked back) is shown as damaged, never read through, and the next import removes the link
// alone: what it leads to stays whole.
TEST_F(History, ALinkNamedAsAnImportIsRemovedAsALinkNeverFollowed) {
  Import({{"A.DAT", "new a\r\n"}});
  const HistoryEntry moved = Newest();
  fs::create_directories(Outside("precious/sub"));
  WriteAll(Outside("precious/sub/keep.txt"), "keep");
  fs::rename(HistoryFolder() / PathFromBytes(moved.name), Outside("moved"));
  const std::pair<std::string, fs::path> cases[] = {
      {"20000101-000000-50", Outside("precious")},
      {PathFromBytes(moved.name).string(), Outside("moved")}};
  for (const auto& [name, target] : cases) {
    if (!MakeLink(target, HistoryFolder() / name)) GTEST_SKIP() << "no symbolic links here";
  }
  const test::Snapshot outside = Files(outside_.path());
  const Bytes newest = *BytesFromPath(HistoryFolder() / "20000101-000000-50");
  EXPECT_EQ(Newest().damage, msg::Format(msg::HistoryLink(), newest));
  EXPECT_EQ(UndoLastImport(host_, true).outcome, UndoReport::Outcome::Damaged);

  Import({{"B.DAT", "new b\r\n"}});
  EXPECT_EQ(Files(outside_.path()), outside);
  for (const auto& [name, target] : cases) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(HistoryFolder() / name))) << name;
  }
  EXPECT_EQ(ReadHistory(host_).size(), 1u);
}

// An import pruned from the history goes whole, and nothing beyond it: a link put into it, to a
// file or to a folder elsewhere, is removed as a link, and a folder in it with all it holds.
TEST_F(History, APrunedImportGoesWithItsLinksRemovedAsLinks) {
  Import({{"A.DAT", "new a\r\n"}});
  const fs::path oldest = HistoryFolder() / PathFromBytes(Newest().name);
  fs::create_directories(Outside("precious/sub"));
  WriteAll(Outside("precious/sub/keep.txt"), "keep");
  if (!MakeLink(Outside("precious"), oldest / "MDATA" / "folder") ||
      !MakeLink(Outside("victim.txt"), oldest / "MDATA" / "B.DAT"))
    GTEST_SKIP() << "no symbolic links here";
  fs::create_directories(oldest / "extra" / "deeper");
  WriteAll(oldest / "extra" / "deeper" / "x.txt", "x");
  const test::Snapshot outside = Files(outside_.path());
  for (int i = 0; i < kHistoryKept; ++i) Import({{"A.DAT", "a " + std::to_string(i) + "\r\n"}});
  EXPECT_FALSE(fs::exists(fs::symlink_status(oldest)));
  EXPECT_EQ(Files(outside_.path()), outside);
  EXPECT_EQ(ReadHistory(host_).size(), static_cast<std::size_t>(kHistoryKept));
}

// A manifest written by hand names nothing outside the data folder and its import's folder: each
// line below stands in for the import's file line, and each makes the import damaged, so that
// not even --force writes anything.
TEST_F(History, AManifestThatNamesAPathOutsideIsDamagedAndTouchesNothing) {
  Import({{"A.DAT", "new a\r\n"}});
  const HistoryEntry entry = Newest();
  const Lines lines = ReadLines(ManifestPath(entry));
  ASSERT_EQ(lines.size(), 4u);
  const Bytes victim = *BytesFromPath(Outside("victim.txt"));
  const Bytes sums =
      "existed\t" + entry.files[0].beforeChecksum + "\t" + entry.files[0].writtenChecksum + "\t";
  const Bytes sep(1, kPathSeparator);
  const Bytes fileLines[] = {
      "file\tdata\t" + sums + "MDATA" + sep + "A.DAT\t" + victim,
      "file\tdata\t" + sums + "MDATA" + sep + "A.DAT\tMDATA" + sep + ".." + sep + ".." + sep + "x",
      "file\tdata\t" + sums + victim + "\tMDATA" + sep + "A.DAT",
      "file\tdata\t" + sums + ".." + sep + ".." + sep + "x\tMDATA" + sep + "A.DAT",
      "file\tother\t" + sums + "other" + sep + "1\t" + victim,  // as version 1 had it
      "file\tdata\t" + sums + "MDATA" + sep + "A.DAT\tMDATA" + sep + Bytes(kManifestLineLimit, 'x'),
  };
  const test::Snapshot data = DataFiles(folder_.path());
  for (const Bytes& line : fileLines) {
    WriteLines(ManifestPath(entry), {lines[0], lines[1], lines[2], line});
    EXPECT_EQ(Newest().damage, msg::Format(msg::HistoryNotManifest(), ManifestPath(entry))) << line;
    EXPECT_EQ(UndoLastImport(host_, true).outcome, UndoReport::Outcome::Damaged) << line;
  }
  // A manifest of the version before, which named other files by full paths and no data folder.
  WriteLines(ManifestPath(entry), {"Orvane history 1", "source\tTY.txt",
                                   "file\tother\t" + sums + "other" + sep + "1\t" + victim});
  EXPECT_EQ(Newest().damage, msg::Format(msg::HistoryOldVersion(), ManifestPath(entry)));
  EXPECT_EQ(UndoLastImport(host_, true).outcome, UndoReport::Outcome::Damaged);
  EXPECT_EQ(ReadAll(Outside("victim.txt")), "a file of someone else\r\n");
  EXPECT_EQ(DataFiles(folder_.path()), data);
}

// A copy swapped for a link is not read through the link: a file only root may read does not
// become a data file.
TEST_F(History, ACopyThatIsALinkIsNotRead) {
  Import({{"A.DAT", "new a\r\n"}});
  const HistoryFile kept = Newest().files.at(0);
  WriteAll(Outside("secret.txt"), "old a\r\n");  // what the checksum asks for
  fs::remove(PathFromBytes(kept.copy));
  if (!MakeLink(Outside("secret.txt"), PathFromBytes(kept.copy))) GTEST_SKIP() << "no links";
  const UndoReport report = UndoLastImport(host_, true);
  EXPECT_EQ(report.outcome, UndoReport::Outcome::Damaged);
  EXPECT_EQ(report.entry.damage, msg::Format(msg::HistoryCopyDamaged(), kept.copy));
  EXPECT_EQ(ReadAll(File("A.DAT")), "new a\r\n");
}

// A data file swapped for a link after the import, or a link that the import wrote through and
// that leads elsewhere now, is never written through: undo counts it as changed, and --force
// stops before it touches anything.
TEST_F(History, AFileWhosePlaceHoldsALinkNowIsNeverWrittenThrough) {
  WriteAll(Outside("b.txt"), "old b\r\n");
  fs::remove(File("B.DAT"));
  if (!MakeLink(Outside("b.txt"), File("B.DAT"))) GTEST_SKIP() << "no symbolic links here";
  Import({{"A.DAT", "new a\r\n"}, {"B.DAT", "new b\r\n"}});
  const std::pair<std::string, std::string> cases[] = {{"A.DAT", "B.DAT"}, {"B.DAT", "A.DAT"}};
  for (const auto& [swapped, other] : cases) {
    test::TempDir keep;
    fs::copy(File(swapped), keep.path() / "saved", fs::copy_options::copy_symlinks);
    fs::remove(File(swapped));
    ASSERT_TRUE(MakeLink(Outside("victim.txt"), File(swapped)));
    const Bytes path =
        swapped == "A.DAT" ? *BytesFromPath(File("A.DAT")) : *BytesFromPath(Outside("b.txt"));
    const UndoReport plan = PlanUndo(host_);
    EXPECT_EQ(plan.outcome, UndoReport::Outcome::ChangedSince) << swapped;
    EXPECT_EQ(plan.changed, std::vector<Bytes>{path}) << swapped;
    try {
      UndoLastImport(host_, true);
      ADD_FAILURE() << "no error: " << swapped;
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), msg::Format(msg::UndoThroughLink(), path));
    }
    EXPECT_EQ(ReadAll(Outside("victim.txt")), "a file of someone else\r\n") << swapped;
    EXPECT_EQ(ReadAll(File(other)), "new " + std::string(other == "A.DAT" ? "a" : "b") + "\r\n");
    fs::remove(File(swapped));
    fs::copy(keep.path() / "saved", File(swapped), fs::copy_options::copy_symlinks);
  }
  EXPECT_EQ(UndoLastImport(host_, false).outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(ReadAll(Outside("b.txt")), "old b\r\n");
  EXPECT_EQ(ReadAll(File("A.DAT")), "old a\r\n");
}

// A history that came from another data folder (copied with it, or reached through a link) is
// that folder's: undo here leaves its import alone and says whose it is, and a history folder
// that is a link is neither read nor written.
TEST_F(History, AHistoryOfAnotherDataFolderIsLeftAlone) {
  Import({{"A.DAT", "new a\r\n"}});
  test::TempDir second;
  const Bytes secondHost = *BytesFromPath(second.path()) + kPathSeparator;
  fs::create_directories(second.path() / "MDATA");
  WriteAll(second.path() / "MDATA" / "A.DAT", "new a\r\n");
  fs::copy(HistoryFolder(), second.path() / "OrvaneBackup", fs::copy_options::recursive);
  const UndoReport report = UndoLastImport(secondHost, true);
  EXPECT_EQ(report.outcome, UndoReport::Outcome::OtherFolder);
  EXPECT_EQ(report.entry.otherFolder, host_);
  EXPECT_EQ(ReadAll(second.path() / "MDATA" / "A.DAT"), "new a\r\n");
  EXPECT_FALSE(ReadHistory(secondHost).at(0).undone);

  fs::remove_all(second.path() / "OrvaneBackup");
  if (!MakeLink(HistoryFolder(), second.path() / "OrvaneBackup")) GTEST_SKIP() << "no links";
  const Bytes linked = secondHost + "OrvaneBackup" + kPathSeparator;
  try {
    UndoLastImport(secondHost, true);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), msg::Format(msg::CannotOpen(), linked));
  }
  try {
    KeepInHistory(secondHost, "TY.txt", {});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), msg::Format(msg::CannotCreate(), linked));
  }
  EXPECT_FALSE(Newest().undone);
  EXPECT_EQ(ReadHistory(host_).size(), 1u);
}

// The number of an import comes from the names in the history: one beyond the bound is no name
// of the program's and is passed over; at the bound there is no next number, and the import
// stops naming the folder it would have made.
TEST_F(History, ImportNumbersReadFromNamesAreBounded) {
  fs::create_directories(HistoryFolder() / "20000101-000000-9223372036854775807");
  Import({{"A.DAT", "new a\r\n"}});
  EXPECT_EQ(Newest().number, 1);
  fs::create_directories(HistoryFolder() / ("20000101-000000-" + std::to_string(kMaxImportNumber)));
  try {
    Import({{"B.DAT", "new b\r\n"}});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(e.Text().find("-" + std::to_string(kMaxImportNumber + 1)), Bytes::npos) << e.Utf8();
  }
  EXPECT_EQ(ReadAll(File("B.DAT")), "old b\r\n");
}

// A damaged newest import is not passed over for an older one (whose files would all look
// changed): undo says it is damaged, and once it is dropped the older import can be taken back.
TEST_F(History, ADamagedNewestImportStopsUndoUntilItIsDropped) {
  Import({{"A.DAT", "first a\r\n"}});
  Import({{"A.DAT", "second a\r\n"}, {"B.DAT", "second b\r\n"}});
  const HistoryEntry newest = Newest();
  WriteAll(ManifestOf(newest), "garbage\r\n");
  const UndoReport plan = PlanUndo(host_);
  EXPECT_EQ(plan.outcome, UndoReport::Outcome::Damaged);
  EXPECT_EQ(plan.entry.name, newest.name);
  EXPECT_EQ(plan.entry.damage, msg::Format(msg::HistoryNotManifest(), ManifestPath(newest)));
  const test::Snapshot data = DataFiles(folder_.path());
  EXPECT_EQ(UndoLastImport(host_, true).outcome, UndoReport::Outcome::Damaged);
  EXPECT_EQ(DataFiles(folder_.path()), data);

  const auto dropped = DropLastImport(host_);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->name, newest.name);
  EXPECT_EQ(DataFiles(folder_.path()), data);
  EXPECT_FALSE(fs::exists(HistoryFolder() / PathFromBytes(newest.name)));
  EXPECT_EQ(std::distance(fs::directory_iterator(HistoryFolder()), {}), 1);
  // The older import: A as before it; B, which it did not write, keeps what the dropped one wrote.
  EXPECT_EQ(UndoLastImport(host_, false).outcome, UndoReport::Outcome::ChangedSince);
  EXPECT_EQ(UndoLastImport(host_, true).outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(ReadAll(File("A.DAT")), "old a\r\n");
  EXPECT_EQ(ReadAll(File("B.DAT")), "second b\r\n");
  EXPECT_FALSE(DropLastImport(host_));
}

// Damaged imports do not push sound ones out of the kept number: the oldest sound import stays
// when as many damaged ones as are kept came after it.
TEST_F(History, DamagedImportsDoNotCountTowardThoseKept) {
  Import({{"A.DAT", "new a\r\n"}});
  const Bytes oldest = Newest().name;
  for (int i = 0; i < kHistoryKept; ++i) {
    const fs::path damaged = HistoryFolder() / ("20000101-000000-" + std::to_string(100 + i));
    fs::create_directories(damaged);
    WriteAll(damaged / "Orvane.history", "not a manifest\r\n");
  }
  Import({{"B.DAT", "new b\r\n"}});
  const std::vector<HistoryEntry> history = ReadHistory(host_);
  ASSERT_EQ(history.size(), kHistoryKept + 2u);
  EXPECT_EQ(history.back().name, oldest);
  EXPECT_TRUE(history.back().damage.empty());
}

// The pruning tells a damaged file line as undo does, without keeping the files: imports whose
// manifests are sound but for one file line each (a copy that is none, a checksum missing or
// given where none may be, a kind or a place that is no such thing) do not count toward those
// kept either.
TEST_F(History, ImportsDamagedInAFileLineDoNotCountTowardThoseKept) {
  Import({{"A.DAT", "new a\r\n"}});
  const HistoryEntry oldest = Newest();
  const Lines lines = ReadLines(ManifestPath(oldest));
  ASSERT_EQ(lines.size(), 4u);
  const Bytes sep(1, kPathSeparator);
  const Bytes copy = "MDATA" + sep + "A.DAT";
  const Bytes before = oldest.files[0].beforeChecksum, after = oldest.files[0].writtenChecksum;
  const Bytes fileLines[] = {
      "file\tdata\texisted\t" + before + "\t" + after + "\t-\t" + copy,
      "file\tdata\texisted\t-\t" + after + "\t" + copy + "\t" + copy,
      "file\tdata\tabsent\t" + before + "\t" + after + "\t-\t" + copy,
      "file\tmoved\texisted\t" + before + "\t" + after + "\t" + copy + "\t" + copy,
      "file\tother\texisted\t" + before + "\t" + after + "\tother" + sep + "1\t" + copy +
          "\tx\t1\t" + *BytesFromPath(Outside("a")),
      "file\tdata\texisted\t" + before + "\t" + after + "\t" + copy + "\t.." + sep + "x",
  };
  for (int i = 0; i < kHistoryKept; ++i) {
    const fs::path damaged = HistoryFolder() / ("20000101-000000-" + std::to_string(100 + i));
    fs::create_directories(damaged);
    WriteLines(*BytesFromPath(damaged / "Orvane.history"),
               {lines[0], lines[1], lines[2], fileLines[i % std::size(fileLines)]});
  }
  Import({{"B.DAT", "new b\r\n"}});
  const std::vector<HistoryEntry> history = ReadHistory(host_);
  ASSERT_EQ(history.size(), kHistoryKept + 2u);
  EXPECT_EQ(history.back().name, oldest.name);
  EXPECT_TRUE(history.back().damage.empty());
  for (std::size_t i = 1; i + 1 < history.size(); ++i)
    EXPECT_EQ(history[i].damage, msg::Format(msg::HistoryNotManifest(), ManifestPath(history[i])))
        << history[i].name;
}

// A temporary file a killed run left in the history (a manifest being rewritten by an undo, an
// import being dropped), or beside a data file that a killed undo was putting back, is removed by
// the next run under the lock.
TEST_F(History, TheHistorysTemporaryFilesAreRemovedUnderTheLock) {
  Import({{"A.DAT", "new a\r\n"}});
  const fs::path import = HistoryFolder() / PathFromBytes(Newest().name);
  const fs::path leftovers[] = {import / "~orvane-Orvane.history-Ab12Cd.tmp",
                                HistoryFolder() / "~orvane-20000101-000000-7-Xy34Zw.tmp",
                                File("~orvane-A.DAT-Qw56Er.tmp")};
  WriteAll(leftovers[2], "old a, half written");
  WriteAll(leftovers[0], "half a manifest");
  fs::create_directories(leftovers[1] / "MDATA");
  WriteAll(leftovers[1] / "MDATA" / "A.DAT", "a dropped copy");
  EXPECT_EQ(UndoLastImport(host_, false).outcome, UndoReport::Outcome::Restored);
  for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
}

// Undo waits for a run that holds the data folder's lock: nothing is touched before the lock is
// given back.
TEST_F(History, UndoWaitsForTheLockOfARunningImport) {
  Import({{"A.DAT", "new a\r\n"}});
  auto holder = std::make_unique<FolderLock>();
  ASSERT_EQ(holder->Take(host_, std::chrono::milliseconds(0)), LockStatus::Taken);
  std::atomic<bool> released = false, touchedWhileLocked = false;
  RunControl control;
  control.phaseChanged = [&](RunPhase, const Bytes&) {
    if (!released) touchedWhileLocked = true;
  };
  UndoReport report;
  std::thread undo([&] { report = UndoLastImport(host_, false, control); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadAll(File("A.DAT")), "new a\r\n");
  released = true;
  holder.reset();
  undo.join();
  EXPECT_FALSE(touchedWhileLocked);
  EXPECT_EQ(report.outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(ReadAll(File("A.DAT")), "old a\r\n");
}

// Undo names each file as it comes to it and counts them; asked to stop, it stops before the
// first, with every copy checked and nothing touched.
TEST_F(History, UndoReportsEachFileAndStopsBeforeTheFirstWhenAsked) {
  Import({{"A.DAT", "new a\r\n"}, {"C.DAT", "made\r\n"}});
  const test::Snapshot imported = DataFiles(folder_.path());
  std::vector<std::pair<RunPhase, Bytes>> phases;
  std::vector<std::pair<std::size_t, std::size_t>> progress;
  bool stop = true;
  RunControl control;
  control.phaseChanged = [&](RunPhase phase, const Bytes& file) {
    phases.emplace_back(phase, file);
  };
  control.progress = [&](std::size_t done, std::size_t total) {
    progress.emplace_back(done, total);
  };
  control.cancelRequested = [&] { return stop; };
  EXPECT_EQ(UndoLastImport(host_, false, control).outcome, UndoReport::Outcome::Cancelled);
  EXPECT_EQ(DataFiles(folder_.path()), imported);
  EXPECT_TRUE(phases.empty());
  EXPECT_FALSE(Newest().undone);

  stop = false;
  EXPECT_EQ(UndoLastImport(host_, false, control).outcome, UndoReport::Outcome::Restored);
  const std::vector<std::pair<RunPhase, Bytes>> expected = {
      {RunPhase::Undoing, HostPath("MDATA/A.DAT")}, {RunPhase::Undoing, HostPath("MDATA/C.DAT")}};
  EXPECT_EQ(phases, expected);
  const std::vector<std::pair<std::size_t, std::size_t>> counted = {{0, 2}, {1, 2}, {2, 2}};
  EXPECT_EQ(progress, counted);
  EXPECT_FALSE(fs::exists(File("C.DAT")));
}

// A file with another name besides is copied into the history, not linked: a change made in
// place through the other name does not reach the backup.
TEST_F(History, AFileWithAnotherNameIsCopiedNotLinked) {
  std::error_code error;
  fs::create_hard_link(File("A.DAT"), Outside("second-name.dat"), error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  const FileStamp old = StatusOf(HostPath("MDATA/A.DAT")).stamp;
  Import({{"A.DAT", "new a\r\n"}});
  const HistoryFile kept = Newest().files.at(0);
  EXPECT_NE(StatusOf(kept.copy).stamp.identity, old.identity);
  WriteAll(Outside("second-name.dat"), "changed in place\r\n");
  EXPECT_EQ(UndoLastImport(host_, false).outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(ReadAll(File("A.DAT")), "old a\r\n");
}

// A folder on the way swapped for a link while undo puts the files back (the data folder's owner
// steering root's undo outside): each file is checked again just before it is written, so the
// file after the swap is not written through the link, and the undo stops naming it.
TEST_F(History, AFolderSwappedForALinkDuringTheUndoIsNotWrittenThrough) {
  Import({{"A.DAT", "new a\r\n"}, {"B.DAT", "new b\r\n"}});
  fs::create_directories(Outside("MDATA"));
  WriteAll(Outside("MDATA/B.DAT"), "someone else's b\r\n");
  const fs::path real = folder_.path() / "MDATA.real";
  RunControl control;
  control.phaseChanged = [&](RunPhase, const Bytes& file) {
    if (file != HostPath("MDATA/B.DAT")) return;
    fs::rename(File(""), real);
    MakeLink(Outside("MDATA"), folder_.path() / "MDATA");
  };
  try {
    UndoLastImport(host_, true, control);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), msg::Format(msg::CannotCreate(), HostPath("MDATA/B.DAT")));
  }
  EXPECT_EQ(ReadAll(Outside("MDATA/B.DAT")), "someone else's b\r\n");
  EXPECT_EQ(Files(Outside("MDATA")).size(), 1u);
  EXPECT_EQ(ReadAll(real / "A.DAT"), "old a\r\n");
  EXPECT_EQ(ReadAll(real / "B.DAT"), "new b\r\n");
  EXPECT_FALSE(Newest().undone);
}

}  // namespace
}  // namespace orvane
