#include "convert/command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "convert/comment_file.h"
#include "convert/history.h"
#include "convert/import_ledger.h"
#include "fixtures.h"
#include "support/temp_dir.h"
#include "text/error.h"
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

// The same file imported again: no file is replaced (each keeps its stamp, the identity of the file
// included) and the history holds the first import only; a dry run says the same. A file that
// gives other values is an import again.
TEST(RunCommandTest, ARunThatChangesNothingReplacesNothingAndKeepsNoHistoryEntry) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;  // IDM, columns 55-59
  const Bytes input = settings.hostFolder + "KYA99312.txt";
  const Bytes md = CommentFilePath(settings.hostFolder, CommentKind::Prediction, "059931");
  WriteLines(input, {"0599311201" + Bytes(600, '1')});

  const CommandResult first = RunCommand(InputKind::Horse, input, settings);
  EXPECT_FALSE(first.unchanged);
  const FileStamp written = StatusOf(md).stamp;
  RunOptions dryRun;
  dryRun.dryRun = true;
  for (const RunOptions& options : {RunOptions{}, dryRun}) {
    const CommandResult again = RunCommand(InputKind::Horse, input, settings, options);
    EXPECT_EQ(again.outcome, CommandOutcome::Completed);
    EXPECT_TRUE(again.unchanged) << options.dryRun;
    EXPECT_EQ(again.changes.size(), first.changes.size());
  }
  EXPECT_EQ(StatusOf(md).stamp, written);
  EXPECT_EQ(ReadHistory(settings.hostFolder).size(), 1u);

  WriteLines(input, {"0599311201" + Bytes(600, '2')});
  EXPECT_FALSE(RunCommand(InputKind::Horse, input, settings, dryRun).unchanged);
  EXPECT_FALSE(RunCommand(InputKind::Horse, input, settings).unchanged);
  EXPECT_EQ(ReadHistory(settings.hostFolder).size(), 2u);
  EXPECT_EQ(ReadFileBytes(md).substr(0, 20), "05993112010IDM:22222");
}

// With recordInput, each completed run records its input in the ledger under its own lock: one
// that replaces files, one that changes nothing, and one done again over another program's write
// (once, for the attempt that was committed); a dry run records nothing. No temporary file of
// the ledger is left beside it.
TEST(RunCommandTest, ACompletedRunRecordsItsInputInTheLedger) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;
  const Bytes input = settings.hostFolder + "KYA99312.txt";
  const Bytes md = CommentFilePath(settings.hostFolder, CommentKind::Prediction, "059931");
  const auto runs = [&](RunOptions options, int times = 1) {
    options.recordInput = true;
    for (int i = 0; i < times; ++i) {
      const CommandResult result = RunCommand(InputKind::Horse, input, settings, options);
      EXPECT_EQ(result.outcome, CommandOutcome::Completed);
      EXPECT_FALSE(result.ledgerError);
    }
    return ReadLedger(settings.hostFolder).size();
  };
  WriteLines(input, {"0599311201" + Bytes(600, '1')});
  const InputFingerprint first = FingerprintOf(input);
  EXPECT_EQ(runs({}), 1u);
  EXPECT_EQ(runs({}), 2u);  // nothing changed, but imported all the same
  RunOptions dryRun;
  dryRun.dryRun = true;
  EXPECT_EQ(runs(dryRun), 2u);

  WriteLines(input, {"0599311201" + Bytes(600, '2')});
  int hooks = 0;
  RunOptions meanwhile;
  meanwhile.beforeReplacing = [&](const std::vector<ReplacedFile>&) {
    if (++hooks == 1)
      WriteFileBytes(md, ReadFileBytes(md) +
                             "0599311203"
                             "0"
                             "another\r\n");
  };
  EXPECT_EQ(runs(meanwhile), 3u);
  EXPECT_EQ(hooks, 2);

  const std::vector<LedgerEntry> ledger = ReadLedger(settings.hostFolder);
  EXPECT_EQ(ledger.front().input.name, "KYA99312.txt");
  EXPECT_EQ(ledger.front().input.size, first.size);
  EXPECT_EQ(ledger.front().input.checksum, first.checksum);
  EXPECT_EQ(ledger.back().input.checksum, FingerprintOf(input).checksum);
  for (const auto& entry : fs::directory_iterator(dir.path() / "OrvaneBackup"))
    EXPECT_FALSE(entry.path().filename().string().starts_with("~orvane-")) << entry.path();
}

// A ledger that cannot be used leaves the import standing: the run completes, its files are
// replaced, and the ledger's error comes beside the result, the ledger untouched.
TEST(RunCommandTest, ADamagedLedgerIsReportedAndTheImportStands) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "MDATA");
  fs::create_directories(dir.path() / "OrvaneBackup");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;
  const Bytes input = settings.hostFolder + "KYA99312.txt";
  const Bytes ledger = settings.hostFolder + "OrvaneBackup" + kPathSeparator + "Orvane.imported";
  WriteFileBytes(ledger, "not a ledger\r\n");
  RunOptions options;
  options.recordInput = true;
  for (const char digit : {'1', '1'}) {  // a run that replaces files, then one that changes none
    WriteLines(input, {"0599311201" + Bytes(600, digit)});
    const CommandResult result = RunCommand(InputKind::Horse, input, settings, options);
    EXPECT_EQ(result.outcome, CommandOutcome::Completed);
    ASSERT_TRUE(result.ledgerError);
    EXPECT_EQ(result.ledgerError->Text(), msg::Format(msg::DamagedLedger(), ledger));
  }
  EXPECT_EQ(ReadFileBytes(CommentFilePath(settings.hostFolder, CommentKind::Prediction, "059931"))
                .substr(0, 20),
            "05993112010IDM:11111");
  EXPECT_EQ(ReadFileBytes(ledger), "not a ledger\r\n");
}

// Another program's write that lands after the history kept the file and before the renames is
// kept: the run is done again over it, and the history holds only the run that was committed,
// whose backup is what the file held before it (the write included), so that undo gives it back.
TEST(RunCommandTest, AWriteAfterTheBackupIsKeptAndOnlyTheCommittedRunIsInTheHistory) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;
  const Bytes md = CommentFilePath(settings.hostFolder, CommentKind::Prediction, "059931");
  const Bytes old =
      "0599311202"
      "0"
      "old\r\n";
  const Bytes written = old +
                        "0599311203"
                        "0"
                        "written meanwhile\r\n";
  WriteFileBytes(md, old);
  WriteLines(settings.hostFolder + "KYA99312.txt", {"0599311201" + Bytes(600, '1')});

  int hooks = 0;
  RunOptions options;
  options.beforeReplacing = [&](const std::vector<ReplacedFile>&) {
    if (++hooks == 1) WriteFileBytes(md, written);
  };
  const CommandResult result =
      RunCommand(InputKind::Horse, settings.hostFolder + "KYA99312.txt", settings, options);

  EXPECT_EQ(result.outcome, CommandOutcome::Completed);
  EXPECT_EQ(hooks, 2);
  const Bytes after = ReadFileBytes(md);
  EXPECT_NE(after.find("05993112010IDM:11111"), Bytes::npos);
  EXPECT_NE(after.find("written meanwhile"), Bytes::npos);
  EXPECT_EQ(ReadHistory(settings.hostFolder).size(), 1u);
  EXPECT_EQ(UndoLastImport(settings.hostFolder, false).outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(ReadFileBytes(md), written);
}

// A full history is pruned only after the renames, and once for a run done again: each backup
// the run keeps stands beside all the imports before it, and in the end the one import beyond
// those kept, the oldest, is gone.
TEST(RunCommandTest, AFullHistoryIsPrunedOnceAfterTheRenames) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;
  const Bytes md = CommentFilePath(settings.hostFolder, CommentKind::Prediction, "059931");
  const Bytes input = settings.hostFolder + "KYA99312.txt";
  for (int i = 0; i < kHistoryKept; ++i) {
    WriteLines(input, {"0599311201" + Bytes(600, i % 2 ? '2' : '1')});
    ASSERT_EQ(RunCommand(InputKind::Horse, input, settings).outcome, CommandOutcome::Completed);
  }
  const std::vector<HistoryEntry> full = ReadHistory(settings.hostFolder);
  ASSERT_EQ(full.size(), static_cast<std::size_t>(kHistoryKept));

  WriteLines(input, {"0599311201" + Bytes(600, '3')});
  std::vector<std::size_t> seen;
  RunOptions options;
  options.beforeReplacing = [&](const std::vector<ReplacedFile>&) {
    seen.push_back(ReadHistory(settings.hostFolder).size());
    if (seen.size() == 1)
      WriteFileBytes(md, ReadFileBytes(md) +
                             "0599311203"
                             "0"
                             "meanwhile\r\n");
  };
  ASSERT_EQ(RunCommand(InputKind::Horse, input, settings, options).outcome,
            CommandOutcome::Completed);

  EXPECT_EQ(seen, std::vector<std::size_t>(2, kHistoryKept + 1));
  const std::vector<HistoryEntry> after = ReadHistory(settings.hostFolder);
  ASSERT_EQ(after.size(), static_cast<std::size_t>(kHistoryKept));
  EXPECT_GT(after.front().number, full.front().number);
  EXPECT_EQ(after.back().name, full[full.size() - 2].name);
}

// A stop asked for while the commit writes replaces nothing and keeps nothing in the history.
TEST(RunCommandTest, AStopDuringTheCommitWritesNothingAndKeepsNoHistory) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;
  WriteLines(settings.hostFolder + "KYA99312.txt", {"0599311201" + Bytes(600, '1')});
  bool stop = false;
  RunOptions options;
  options.beforeReplacing = [&](const std::vector<ReplacedFile>&) { stop = true; };
  options.cancelRequested = [&] { return stop; };
  const CommandResult result =
      RunCommand(InputKind::Horse, settings.hostFolder + "KYA99312.txt", settings, options);
  EXPECT_EQ(result.outcome, CommandOutcome::Cancelled);
  EXPECT_EQ(result.message, msg::CancelledNothingWritten());
  EXPECT_TRUE(result.changes.empty());
  EXPECT_TRUE(fs::is_empty(dir.path() / "MDATA"));
  EXPECT_TRUE(ReadHistory(settings.hostFolder).empty());
}

// A file with a second name elsewhere is copied into the backup rather than linked: a program that
// then writes into it in place through that other name (which keeps the old contents, as after a
// copy made with links) leaves the backup as it was, and undo gives back what the import replaced.
TEST(RunCommandTest, AFileWithASecondNameIsCopiedIntoTheBackup) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "MDATA");
  Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  settings.Layout(0, CommentKind::Prediction).enabled = true;
  const Bytes md = CommentFilePath(settings.hostFolder, CommentKind::Prediction, "059931");
  const Bytes old =
      "0599311202"
      "0"
      "old\r\n";
  WriteFileBytes(md, old);
  const fs::path otherName = dir.path() / "other name";
  std::error_code error;
  fs::create_hard_link(PathFromBytes(md), otherName, error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  WriteLines(settings.hostFolder + "KYA99312.txt", {"0599311201" + Bytes(600, '1')});
  ASSERT_EQ(RunCommand(InputKind::Horse, settings.hostFolder + "KYA99312.txt", settings).outcome,
            CommandOutcome::Completed);
  {
    std::fstream inPlace(otherName, std::ios::in | std::ios::out | std::ios::binary);
    inPlace.write("X", 1);
  }
  EXPECT_EQ(UndoLastImport(settings.hostFolder, false).outcome, UndoReport::Outcome::Restored);
  EXPECT_EQ(ReadFileBytes(md), old);
}

// An error in a record stops the import with the saves before it written, and says where it
// stopped and what was written: the line of the record in the input and the files, counted. Its
// text is the error's own.
TEST(RunCommandTest, AnErrorInARecordTellsItsLineAndTheFilesWrittenBeforeIt) {
  const auto record = [](std::string_view key, char digit) {
    return Bytes(key) + Bytes(600, digit);
  };
  struct Case {
    const char* name;
    Lines records;
    std::size_t line;
    std::size_t filesWritten;
    int horsesAdded;  // lines of the prediction files; the result files get none
  };
  const Case cases[] = {
      {"an empty line after two meetings",
       {record("0599311201", '1'), record("0599311202", '1'), record("0699311201", '2'), ""},
       4,
       4,
       3},
      {"the first record", {"XX99311201", record("0599311201", '1')}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::create_directory(dir.path() / "MDATA");
    Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
    settings.Layout(0, CommentKind::Prediction).enabled = true;
    WriteLines(settings.hostFolder + "KYA99312.txt", c.records);
    try {
      RunCommand(InputKind::Horse, settings.hostFolder + "KYA99312.txt", settings);
      ADD_FAILURE() << "no error";
    } catch (const RunStopped& stopped) {
      EXPECT_EQ(stopped.Line(), c.line);
      EXPECT_EQ(stopped.Changes().size(), c.filesWritten);
      int added = 0;
      for (const FileChange& change : stopped.Changes()) {
        EXPECT_TRUE(FileExists(change.path));
        added += change.added;
      }
      EXPECT_EQ(added, c.horsesAdded);
      EXPECT_EQ(ReadHistory(settings.hostFolder).size(), c.filesWritten > 0 ? 1u : 0u);
    }
  }
}

// An error before the first record is not one of the run's records: it is thrown as it is.
TEST(RunCommandTest, AnInputThatCannotBeOpenedIsAPlainError) {
  test::TempDir dir;
  const Settings settings = test::DefaultSettings(test::HostOf(dir.path()));
  try {
    RunCommand(InputKind::Horse, settings.hostFolder + "KYA99312.txt", settings);
    ADD_FAILURE() << "no error";
  } catch (const RunStopped&) {
    ADD_FAILURE() << "taken for an error in a record";
  } catch (const Error& error) {
    EXPECT_EQ(error.Text(), CannotOpenError(settings.hostFolder + "KYA99312.txt").Text());
  }
}

}  // namespace
}  // namespace orvane
