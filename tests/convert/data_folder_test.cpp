#include "convert/data_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "convert/changes.h"
#include "convert/comment_file.h"
#include "convert/import.h"
#include "convert/odds.h"
#include "settings/settings.h"
#include "support/folder_snapshot.h"
#include "support/forwarding_store.h"
#include "support/temp_dir.h"
#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

constexpr auto kP = CommentKind::Prediction;
constexpr auto kR = CommentKind::Result;

// Item 0 is columns 11-13 of the record; "!!!" there stops the run inside its meeting.
std::string_view StopAtBangs(const Settings&, std::string_view value) {
  if (value == "!!!") throw NotANumberError(value);
  return value;
}
constexpr FieldRow kItemZero[] = {{0, 11, 3, StopAtBangs}};

Settings BothComments(const Bytes& host) {
  Settings settings;
  SetDefaultSettings(settings, host);
  settings.Layout(0, kP) = {true, 0, "P:", ""};
  settings.Layout(0, kR) = {true, 10, "R:", ""};
  return settings;
}

// What the hook is told of a file's old contents: their checksum, nothing when there was no file.
std::optional<std::string> OldChecksum(const ReplacedFile& change) {
  if (!change.existed) return std::nullopt;
  return change.beforeChecksum;
}

Bytes Rec(std::string_view horse, std::string_view value) {
  Bytes record = Bytes(horse) + Bytes(value);
  record.resize(20, ' ');
  return record;
}

// A data folder with MDATA holding old files of other horses for meetings 059931 and 069931.
class DataFolder : public testing::Test {
 protected:
  DataFolder() {
    fs::create_directory(dir_.path() / "MDATA");
    for (const char* meeting : {"059931", "069931"}) {
      for (const CommentKind kind : {kP, kR}) {
        const char digit = kind == kP ? '0' : '1';
        WriteAll(Path(kind, meeting),
                 Bytes(meeting) + "1299" + digit + "old note of another horse\r\n");
      }
    }
  }

  fs::path Path(CommentKind kind, std::string_view meeting) const {
    return PathFromBytes(CommentFilePath(host_, kind, meeting));
  }

  test::Snapshot Files() const { return test::Files(dir_.path()); }

  // What the save-by-save order gives, worked out visit by visit: the records of one meeting key
  // in a row are an import of their own into a memory copy of the folder, which loads what the
  // visits before saved and saves at its end. An error ends the run there, without the saves of
  // that visit; a stop granted at the stopAt-th change of meeting ends it after the visit left.
  struct SaveBySaveRun {
    test::Snapshot files;
    std::vector<std::string> lastSaves;  // the names of the files saved, in the order of last saves
    Lines summary;                       // the ChangeLine of every file written
  };
  SaveBySaveRun SaveBySaveOrder(const Lines& records, int stopAt = 0) const {
    MemoryCommentStore memory;
    for (const auto& [name, data] : Files())
      memory.files[host_ + *BytesFromPath(PathFromUtf8(name).make_preferred())] = data;
    ChangeRecorder recorder(memory);
    int changesOfMeeting = 0;
    for (std::size_t first = 0; first < records.size();) {
      std::size_t end = first + 1;
      while (end < records.size() && Columns(records[end], 1, kMeetingKeyBytes) ==
                                         Columns(records[first], 1, kMeetingKeyBytes))
        ++end;
      try {
        ImportComments(Lines(records.begin() + static_cast<std::ptrdiff_t>(first),
                             records.begin() + static_cast<std::ptrdiff_t>(end)),
                       settings_, kItemZero, recorder);
      } catch (const Error&) {
        break;
      }
      if (end < records.size() && ++changesOfMeeting == stopAt) break;
      first = end;
    }
    SaveBySaveRun run;
    for (const FileChange& change : recorder.Changes()) run.summary.push_back(ChangeLine(change));
    for (auto save = memory.saves.rbegin(); save != memory.saves.rend(); ++save) {
      const std::string name = NameOf(*save);
      if (std::find(run.lastSaves.begin(), run.lastSaves.end(), name) == run.lastSaves.end())
        run.lastSaves.insert(run.lastSaves.begin(), name);
    }
    for (const auto& [path, data] : memory.files) run.files[NameOf(path)] = data;
    return run;
  }
  test::Snapshot SaveBySave(const Lines& records) const { return SaveBySaveOrder(records).files; }

  std::string NameOf(const Bytes& path) const {
    return test::SnapshotName(PathFromBytes(path.substr(host_.size())));
  }

  void Restore(const test::Snapshot& files) const {
    for (const auto& [name, data] : Files()) {
      if (!files.contains(name)) fs::remove(dir_.path() / PathFromUtf8(name));
    }
    for (const auto& [name, data] : files) WriteAll(dir_.path() / PathFromUtf8(name), data);
  }

  std::optional<Bytes> Import(const Lines& records, RunOptions options = {},
                              const std::function<CommentStore&(CommentStore&)>& wrap = {}) {
    try {
      RunInDataFolder(host_, options, [&](CommentStore& store) {
        ImportComments(records, settings_, kItemZero, wrap ? wrap(store) : store);
      });
    } catch (const Error& e) {
      return e.Text();
    }
    return std::nullopt;
  }

  test::TempDir dir_;
  Bytes host_ = *BytesFromPath(dir_.path()) + kPathSeparator;
  Settings settings_ = BothComments(host_);
};

// Coming back to a meeting takes its files from memory and writes each file once; whatever the
// order, the files at the end, the order in which they are replaced and the summary are those of
// the save-by-save order, also when a record stops the run (every meeting left is there as last
// left, nothing of the meeting being processed) and when the run is cancelled. Six meetings and
// more drop out of the few kept in memory.
TEST_F(DataFolder, EndsWithTheFilesOfTheSaveBySaveOrder) {
  const Lines sixMeetings = {Rec("0599311201", "a1"), Rec("0699311201", "b1"),
                             Rec("0799311201", "c1"), Rec("0899311201", "d1"),
                             Rec("0999311201", "e1"), Rec("1099311201", "f1")};
  const auto afterSix = [&](std::initializer_list<Bytes> more) {
    Lines records = sixMeetings;
    records.insert(records.end(), more);
    return records;
  };
  // Three horses of 059931 over and over, 069931 in between, then an error in the last visit:
  // by then most bytes of its files are of lines taken out, which an entry drops.
  const auto comingBackToThree = [](int visits) {
    Lines records;
    for (int visit = 1; visit <= visits; ++visit) {
      for (const char* horse : {"0599311201", "0599311202", "0599311203"})
        records.push_back(Rec(horse, visit < visits || horse[9] != '3' ? "a" : "!!!"));
      if (visit < visits) records.push_back(Rec("0699311201", "b"));
    }
    return records;
  };
  const struct {
    const char* name;
    Lines records;
    int stopAt = 0;  // the change of meeting at which a stop is granted
  } cases[] = {
      {"coming back", {Rec("0599311201", "a1"), Rec("0699311201", "b1"), Rec("0599311202", "a2")}},
      {"next day, then back",
       {Rec("0599311201", "a1"), Rec("0599321201", "d2"), Rec("0699311201", "b1"),
        Rec("0599311201", "a3")}},
      {"error in a meeting entered again",
       {Rec("0599311201", "a1"), Rec("0699311201", "b1"), Rec("0599311202", "a2"),
        Rec("0599311203", "!!!")}},
      {"error after a meeting was left and entered again",
       {Rec("0599311201", "a1"), Rec("0699311201", "b1"), Rec("0599311202", "a2"),
        Rec("xx99311201", "c1")}},
      {"error at the first record of a meeting entered again",
       {Rec("0599311201", "a1"), Rec("0699311201", "b1"), Rec("0599311201", "!!!")}},
      {"a horse twice in one visit, then an error",
       {Rec("0599311201", "a1"), Rec("0699311201", "b1"), Rec("0599311201", "a2"),
        Rec("0599311201", "a3"), Rec("0599311202", "!!!")}},
      {"error after the lines taken out were dropped at an entry", comingBackToThree(4)},
      {"error on the next day, in the files just left",
       {Rec("0599311201", "a1"), Rec("0599311202", "a2"), Rec("0599321201", "d2"),
        Rec("0599321202", "!!!")}},
      {"error in a meeting entered again, after taking out lines of its files",
       {Rec("0599311201", "a1"), Rec("0599321201", "d2"), Rec("0599311299", "a3"),
        Rec("0599311201", "a4"), Rec("0599311202", "!!!")}},
      {"error in a meeting kept while others dropped out",
       afterSix({Rec("0799311202", "c2"), Rec("0799311203", "!!!")})},
      {"error in a meeting that dropped out of the kept ones",
       afterSix({Rec("0599311202", "a2"), Rec("0599311203", "!!!")})},
      {"error at a change of meeting after many", afterSix({Rec("06/9311201", "x1")})},
      {"many, back and forth", afterSix({Rec("0599311202", "a2"), Rec("1099311202", "f2"),
                                         Rec("0699311202", "b2"), Rec("0599311203", "a3")})},
      {"cancelled after coming back",
       {Rec("0599311201", "a1"), Rec("0699311201", "b1"), Rec("0599311202", "a2"),
        Rec("0799311201", "c1")},
       3},
      {"cancelled among many", afterSix({Rec("0599311202", "a2"), Rec("0699311202", "b2")}), 7},
  };
  const auto before = Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = SaveBySaveOrder(c.records, c.stopAt);
    std::vector<std::string> replaced;
    RunOptions options;
    options.beforeReplacing = [&](const std::vector<ReplacedFile>& changes) {
      for (const ReplacedFile& change : changes) replaced.push_back(NameOf(change.path));
    };
    int asked = 0;
    const RunControl control{{}, [&] { return ++asked == c.stopAt; }, {}};
    Lines summary;
    bool stopped = false;
    try {
      RunInDataFolder(host_, options, [&](CommentStore& store) {
        ChangeRecorder recorder(store);
        ImportComments(c.records, settings_, kItemZero, recorder, control);
        for (const FileChange& change : recorder.Changes()) summary.push_back(ChangeLine(change));
      });
    } catch (const Error&) {
      stopped = true;
    }
    EXPECT_EQ(Files(), expected.files);
    EXPECT_EQ(replaced, expected.lastSaves);
    if (!stopped) {
      EXPECT_EQ(summary, expected.summary);
    }
    Restore(before);
  }
}

TEST_F(DataFolder, ALoadAfterASaveComesFromMemoryAndAChangeOnDiskIsReported) {
  const Bytes path = CommentFilePath(host_, kP, "059931");
  DataFolderTransaction transaction(host_, {});
  ASSERT_TRUE(transaction.Load(path));
  transaction.Save(path, {"saved"});
  fs::remove(PathFromBytes(path));
  EXPECT_EQ(transaction.Load(path), Lines{"saved"});
  EXPECT_EQ(transaction.Commit(), std::vector<Bytes>{path});
  EXPECT_FALSE(fs::exists(PathFromBytes(path)));
}

// The counts read a file again; one rewritten in place since its first read, with the same size
// and its time set back (or within a coarse clock's tick), is not what the run worked on: it is
// reported as changed, so that the run is done again, rather than counted against bytes the run
// never read.
TEST_F(DataFolder, AFileRewrittenWithTheSameStampBeforeTheCountIsReported) {
  const Bytes path = CommentFilePath(host_, kP, "059931");
  const fs::path file = PathFromBytes(path);
  DataFolderTransaction transaction(host_, {});
  const auto read = transaction.LoadBytes(path);
  ASSERT_TRUE(read);
  transaction.SaveBytes(path, "saved\r\n");
  const auto time = fs::last_write_time(file);
  std::string rewritten = *read;
  rewritten[0] = 'X';
  WriteAll(file, rewritten);
  fs::last_write_time(file, time);
  EXPECT_EQ(transaction.Original(path), nullptr);
  EXPECT_EQ(transaction.Commit(), std::vector<Bytes>{path});
  EXPECT_EQ(ReadAll(file), rewritten);
}

// The hook's old contents are those on disk, not anything the run saved in between: for a file
// read and then saved twice, for one saved without being read (and loaded back from memory), and
// for one read when there was none.
TEST_F(DataFolder, TheHookGetsWhatWasOnDiskForFilesReadAndFilesOnlySaved) {
  const Bytes read = CommentFilePath(host_, kP, "059931");
  const Bytes onlySaved = CommentFilePath(host_, kR, "059931");
  const Bytes absent = CommentFilePath(host_, kP, "079931");
  const auto before = Files();
  std::map<Bytes, std::optional<std::string>> old;
  RunOptions options;
  options.beforeReplacing = [&](const std::vector<ReplacedFile>& changes) {
    for (const ReplacedFile& change : changes) old[change.path] = OldChecksum(change);
  };
  DataFolderTransaction transaction(host_, options);
  ASSERT_TRUE(transaction.LoadShared(read));
  transaction.SaveBytes(read, "first\r\n");
  transaction.SaveBytes(read, "second\r\n");
  transaction.SaveBytes(onlySaved, "saved\r\n");
  EXPECT_EQ(transaction.Load(onlySaved), Lines{"saved"});
  EXPECT_EQ(transaction.LoadShared(absent), nullptr);
  transaction.SaveBytes(absent, "new\r\n");
  EXPECT_EQ(transaction.Commit(), std::vector<Bytes>{});
  const auto onDisk = [&](const Bytes& path) {
    return std::optional<std::string>(
        ContentChecksum(before.at(test::SnapshotName(PathFromBytes(path.substr(host_.size()))))));
  };
  EXPECT_EQ(old,
            (std::map<Bytes, std::optional<std::string>>{
                {read, onDisk(read)}, {onlySaved, onDisk(onlySaved)}, {absent, std::nullopt}}));
  EXPECT_EQ(ReadAll(PathFromBytes(read)), "second\r\n");
}

// Another program that saves a comment file while the import runs: it appends a note to the
// file as the import saves it, at most `times` times in all.
class NoteWriter final : public test::ForwardingStore {
 public:
  NoteWriter(CommentStore& store, const Bytes& path, int& times)
      : ForwardingStore(store), path_(path), times_(times) {}
  static constexpr std::string_view kNote =
      "0599311288"
      "0"
      "typed by hand meanwhile\r\n";

  void SaveBytes(const Bytes& path, Bytes contents) override {
    if (path == path_ && times_ > 0) {
      --times_;
      const fs::path file = PathFromBytes(path);
      WriteAll(file, ReadAll(file) + std::string(kNote));
    }
    ForwardingStore::SaveBytes(path, std::move(contents));
  }

 private:
  Bytes path_;
  int& times_;
};

// The run is done again on the new contents, so that both the note and the import's items are in
// the file; a program that keeps changing the file stops the run with nothing written.
TEST_F(DataFolder, ANoteWrittenDuringTheRunIsKept) {
  const Lines records = {Rec("0599311201", "a1"), Rec("0699311201", "b1")};
  const Bytes md = CommentFilePath(host_, kP, "059931");
  const std::string mdName = "MDATA/" + test::SnapshotName(Path(kP, "059931").filename());
  const auto before = Files();
  for (const int times : {1, kRunAttempts}) {
    SCOPED_TRACE(times);
    auto noted = before;
    for (int t = 0; t < times; ++t) noted.at(mdName) += NoteWriter::kNote;
    Restore(noted);
    const auto expected = SaveBySave(records);
    Restore(before);

    int left = times;
    std::optional<NoteWriter> writer;
    const auto error = Import(records, {}, [&](CommentStore& store) -> CommentStore& {
      return writer.emplace(store, md, left);
    });
    if (times < kRunAttempts) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(Files(), expected);
    } else {
      EXPECT_EQ(error, msg::Format(msg::ChangedMeanwhile(), md));
      EXPECT_EQ(Files(), noted);
    }
    Restore(before);
  }
}

// A write of another program that lands after the first checks, while the backup is made or the
// new files are flushed (here: in the hook, which runs between them), is found by the last check
// just before the renames: nothing is replaced, the backup is let go, and the run done again keeps
// the write. A rewrite in place with the same size and time, which the stamp cannot tell, is found
// by the checksum.
TEST_F(DataFolder, AWriteBetweenTheBackupAndTheRenamesIsKept) {
  const Lines records = {Rec("0599311201", "a1"), Rec("0699311201", "b1")};
  const fs::path md = Path(kP, "059931");
  const std::string mdName = "MDATA/" + test::SnapshotName(md.filename());
  const auto before = Files();
  // Where the write lands: in the hook (between the backup and the flushes), or as the renames
  // begin, after the contents were checked, where only the stamps are checked again.
  enum class At { Hook, Replacing };
  const auto sameSize = [](const std::string& old) { return "0599311288" + old.substr(10); };
  const struct {
    const char* name;
    At at;
    std::function<std::string(const std::string&)> write;
    bool sameTime;
  } cases[] = {
      {"appended", At::Hook,
       [](const std::string& old) { return old + std::string(NoteWriter::kNote); }, false},
      {"same size and time", At::Hook, sameSize, true},
      {"same size as the renames begin", At::Replacing, sameSize, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto written = before;
    written.at(mdName) = c.write(before.at(mdName));
    Restore(written);
    const auto expected = SaveBySave(records);
    Restore(before);

    int hooks = 0;
    int abandoned = 0;
    bool done = false;
    const auto writeOnce = [&] {
      if (std::exchange(done, true)) return;
      const auto time = fs::last_write_time(md);
      WriteAll(md, written.at(mdName));
      fs::last_write_time(md, c.sameTime ? time : time + std::chrono::seconds(10));
    };
    RunOptions options;
    options.beforeReplacing = [&](const std::vector<ReplacedFile>&) {
      ++hooks;
      if (c.at == At::Hook) writeOnce();
    };
    int imports = 0;
    options.phaseChanged = [&](RunPhase phase, const Bytes&) {
      if (phase == RunPhase::Replacing && c.at == At::Replacing) writeOnce();
      if (phase == RunPhase::Importing) ++imports;
    };
    options.replacingAbandoned = [&] { ++abandoned; };
    EXPECT_EQ(Import(records, options), std::nullopt);
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(imports, 2);  // the run done again shows its import phase again
    EXPECT_EQ(abandoned, 1);
    Restore(before);
  }
}

// A stop asked for while the commit writes the new files, waits for them, or just before the
// renames replaces nothing and leaves no temporary file; once the renames have begun it is no
// longer asked and the run ends with every file written. The run asks it nowhere else here (one
// meeting per kind of file, no change of meeting to stop at before the commit).
TEST_F(DataFolder, AStopBeforeTheRenamesReplacesNothing) {
  const Lines records = {Rec("0599311201", "a1"), Rec("0599311202", "a2")};
  const auto before = Files();
  const auto expected = SaveBySave(records);
  constexpr int kFiles = 2;  // MD and MS of 059931
  enum class From { Saving, SecondSaving, Hook, LastFlush, Renames, Replacing };
  const struct {
    const char* name;
    From from;
  } cases[] = {
      {"writing the first file", From::Saving},    {"writing a later file", From::SecondSaving},
      {"waiting for the first flush", From::Hook}, {"waiting for the last flush", From::LastFlush},
      {"just before the renames", From::Renames},  {"after the renames began", From::Replacing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int savings = 0;
    bool replacing = false;
    bool hooked = false;
    int askedSinceHook = 0;
    int abandoned = 0;
    RunOptions options;
    options.phaseChanged = [&](RunPhase phase, const Bytes&) {
      if (phase == RunPhase::Saving) ++savings;
      if (phase == RunPhase::Replacing) replacing = true;
    };
    options.beforeReplacing = [&](const std::vector<ReplacedFile>&) { hooked = true; };
    options.replacingAbandoned = [&] { ++abandoned; };
    bool askedWhileReplacing = false;
    options.cancelRequested = [&] {
      askedWhileReplacing = askedWhileReplacing || replacing;
      if (hooked) ++askedSinceHook;
      switch (c.from) {
        case From::Saving: return savings >= 1;
        case From::SecondSaving: return savings >= 2;
        case From::Hook: return hooked;
        case From::LastFlush: return askedSinceHook >= kFiles;
        case From::Renames: return askedSinceHook > kFiles;
        case From::Replacing: return replacing;
      }
      return false;
    };
    RunEnd end = RunEnd::Finished;
    try {
      end = RunInDataFolder(host_, options, [&](CommentStore& store) {
        ImportComments(records, settings_, kItemZero, store);
      });
    } catch (const Error& e) {
      ADD_FAILURE() << e.Utf8();
    }
    EXPECT_FALSE(askedWhileReplacing);
    if (c.from == From::Replacing) {
      EXPECT_EQ(end, RunEnd::Finished);
      EXPECT_EQ(Files(), expected);
    } else {
      EXPECT_EQ(end, RunEnd::Cancelled);
      EXPECT_EQ(Files(), before);  // no temporary file either
      EXPECT_FALSE(replacing);
      EXPECT_EQ(abandoned, hooked ? 1 : 0);
    }
    Restore(before);
  }
}

// A run that stops on an error in a record is committed too, with the saves before the error; a
// file rewritten in place during it, with the same size and time, is found by its checksum as in
// a finished run, and the run is done again over it rather than overwriting it.
TEST_F(DataFolder, ARunStoppedByAnErrorDoesNotOverwriteAFileRewrittenWithTheSameStamp) {
  const Lines records = {Rec("0599311201", "a1"), Rec("0699311201", "!!!")};
  const fs::path md = Path(kP, "059931");
  const std::string mdName = "MDATA/" + test::SnapshotName(md.filename());
  const auto before = Files();
  auto rewritten = before;
  rewritten.at(mdName).replace(0, 10, "0599311288");
  Restore(rewritten);
  const auto expected = SaveBySave(records);
  Restore(before);

  // Rewrites the file in place once, as the run saves it, keeping its size and time.
  class InPlace final : public test::ForwardingStore {
   public:
    InPlace(CommentStore& store, const fs::path& file, std::string data)
        : ForwardingStore(store), file_(file), data_(std::move(data)) {}
    void SaveBytes(const Bytes& path, Bytes contents) override {
      if (!data_.empty()) {
        const auto time = fs::last_write_time(file_);
        WriteAll(file_, std::exchange(data_, {}));
        fs::last_write_time(file_, time);
      }
      ForwardingStore::SaveBytes(path, std::move(contents));
    }

   private:
    fs::path file_;
    std::string data_;
  };
  std::optional<InPlace> writer;
  const std::string data = rewritten.at(mdName);
  const auto error = Import(records, {}, [&](CommentStore& store) -> CommentStore& {
    return writer ? *writer : writer.emplace(store, md, data);
  });
  EXPECT_NE(error, std::nullopt);
  EXPECT_EQ(Files(), expected);
}

TEST_F(DataFolder, ASecondRunWaitsForTheLockThenStopsWritingNothing) {
  FolderLock other;
  ASSERT_EQ(other.Take(host_, std::chrono::milliseconds(0)), LockStatus::Taken);
  const auto before = Files();
  RunOptions options;
  options.lockWait = std::chrono::milliseconds(200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Import({Rec("0599311201", "a1")}, options), msg::Format(msg::FolderBusy(), host_));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_EQ(Files(), before);
}

TEST_F(DataFolder, ADryRunReadsAndChecksButWritesNothing) {
  const fs::path leftover =
      dir_.path() / "MDATA" /
      PathFromUtf8("~orvane-" + test::SnapshotName(Path(kP, "059931").filename()) + "-a1B2c3.tmp");
  WriteAll(leftover, "partial");
  const auto before = Files();
  RunOptions dry;
  dry.dryRun = true;
  bool hooked = false;
  dry.beforeReplacing = [&](const std::vector<ReplacedFile>&) { hooked = true; };
  EXPECT_EQ(Import({Rec("0599311201", "a1"), Rec("0799311201", "c1")}, dry), std::nullopt);
  EXPECT_EQ(Files(), before);
  EXPECT_FALSE(hooked);
  // What a real run would refuse, the dry run refuses too.
  fs::permissions(Path(kP, "059931"), fs::perms::owner_read);
  EXPECT_EQ(Import({Rec("0599311201", "a1")}, dry),
            CannotCreateError(*BytesFromPath(Path(kP, "059931"))).Text());
  // Windows removes no read-only file.
  fs::permissions(Path(kP, "059931"), fs::perms::owner_write, fs::perm_options::add);
  fs::remove_all(dir_.path() / "MDATA");
  EXPECT_EQ(Import({Rec("0599311201", "a1")}, dry),
            CannotCreateError(*BytesFromPath(Path(kP, "059931"))).Text());
}

// The hook sees every file with its old and new contents while the old ones are still in
// place; when it throws, nothing is replaced and no temporary file stays.
TEST_F(DataFolder, TheHookSeesOldAndNewContentsBeforeTheRenames) {
  const auto before = Files();
  const Lines records = {Rec("0599311201", "a1"), Rec("0799311201", "c1")};
  const auto expected = SaveBySave(records);
  std::map<std::string, std::optional<std::string>> old;
  test::Snapshot changed;
  RunOptions options;
  options.beforeReplacing = [&](const std::vector<ReplacedFile>& changes) {
    auto now = Files();
    std::erase_if(
        now, [](const auto& file) { return file.first.find("~orvane-") != std::string::npos; });
    EXPECT_EQ(now, before);
    for (const ReplacedFile& change : changes) {
      const std::string name = test::SnapshotName(PathFromBytes(change.path.substr(host_.size())));
      old[name] = OldChecksum(change);
      changed[name] = std::string(change.afterChecksum);
    }
  };
  EXPECT_EQ(Import(records, options), std::nullopt);
  EXPECT_EQ(Files(), expected);
  EXPECT_EQ(changed.size(), 4u);
  for (const auto& [name, data] : changed) {
    EXPECT_EQ(data, ContentChecksum(expected.at(name))) << name;
    const auto found = before.find(name);
    EXPECT_EQ(old.at(name), found == before.end()
                                ? std::nullopt
                                : std::optional<std::string>(ContentChecksum(found->second)))
        << name;
  }

  Restore(before);
  options.beforeReplacing = [](const std::vector<ReplacedFile>&) { throw Error("no backup"); };
  EXPECT_EQ(Import(records, options), "no backup");
  EXPECT_EQ(Files(), before);
}

// Windows finds every name in any case itself; there the search is never needed.
constexpr const char* kIgnoresCase = "the file system ignores case (Windows)";

// A folder copied from Windows: names in another case are found and kept; a new file gets the
// standard name in the folder that was found. An exact name wins over one in another case.
TEST_F(DataFolder, NamesInAnotherCaseAreFoundAndKept) {
  const fs::path md = Path(kP, "059931");
  const std::string lower = "md993" + test::SnapshotName(md.filename()).substr(5, 3) + ".dat";
  fs::rename(dir_.path() / "MDATA", dir_.path() / "mdata");
  if (fs::exists(dir_.path() / "MDATA")) GTEST_SKIP() << kIgnoresCase;
  fs::rename(dir_.path() / "mdata" / md.filename(), dir_.path() / "mdata" / PathFromUtf8(lower));
  fs::remove(dir_.path() / "mdata" / Path(kR, "059931").filename());
  const Lines records = {Rec("0599311201", "a1")};
  EXPECT_EQ(Import(records), std::nullopt);
  const auto files = Files();
  EXPECT_FALSE(fs::exists(dir_.path() / "MDATA"));
  EXPECT_NE(files.at("mdata/" + lower).find("old note of another horse"), std::string::npos);
  EXPECT_NE(files.at("mdata/" + lower).find("P:a1"), std::string::npos);
  EXPECT_NE(files.at("mdata/" + test::SnapshotName(Path(kR, "059931").filename())).find("R:a1"),
            std::string::npos);

  fs::create_directory(dir_.path() / "MDATA");
  EXPECT_EQ(Import(records), std::nullopt);
  EXPECT_TRUE(fs::exists(md));
  EXPECT_EQ(Files().at("mdata/" + lower), files.at("mdata/" + lower));
}

// Of two names that equal the file's but for case, the first in byte order is the file, and the
// other is left alone.
TEST_F(DataFolder, OfTwoNamesInAnotherCaseTheFirstInByteOrderIsTaken) {
  const fs::path mdata = dir_.path() / "MDATA";
  const std::string name = test::SnapshotName(Path(kP, "059931").filename());
  const std::string first = "Md" + name.substr(2, 6) + ".DAT";  // 'M' 'd' before 'm' 'd'
  const std::string second = "md" + name.substr(2, 6) + ".dat";
  fs::rename(mdata / PathFromUtf8(name), mdata / PathFromUtf8(second));
  if (fs::exists(mdata / PathFromUtf8(name))) GTEST_SKIP() << kIgnoresCase;
  WriteAll(mdata / PathFromUtf8(first),
           "0599311277"
           "0"
           "first in byte order\r\n");
  const std::string untouched = ReadAll(mdata / PathFromUtf8(second));
  EXPECT_EQ(Import({Rec("0599311201", "a1")}), std::nullopt);
  EXPECT_NE(ReadAll(mdata / PathFromUtf8(first)).find("P:a1"), std::string::npos);
  EXPECT_EQ(ReadAll(mdata / PathFromUtf8(second)), untouched);
  EXPECT_FALSE(fs::exists(mdata / PathFromUtf8(name)));
}

TEST_F(DataFolder, AnOddsFileInAnotherCaseIsFoundToo) {
  fs::create_directory(dir_.path() / "hdata");
  if (fs::exists(dir_.path() / "HDATA")) GTEST_SKIP() << kIgnoresCase;
  WriteAll(dir_.path() / "hdata" / "od061217.csv", "old odds\r\n");
  const Lines records = {"06065611 1"};
  RunInDataFolder(host_, {}, [&](CommentStore& store) {
    ConvertOdds(records, "OZ061217.txt", settings_, store);
  });
  EXPECT_FALSE(fs::exists(dir_.path() / "HDATA"));
  EXPECT_EQ(ReadAll(dir_.path() / "hdata" / "od061217.csv").substr(0, 10), "0606561101");
}

// No write bit: refused, whoever runs, with the file-creation error; the files saved before it
// are written. (Owner, group, mode and links: tests/faults/hostile_test.cpp, through orvane-cli.)
TEST_F(DataFolder, AFileWithoutWriteBitsIsRefusedEvenForRoot) {
  const fs::path ms = Path(kR, "059931");
  fs::permissions(ms, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = Files();
  EXPECT_EQ(Import({Rec("0599311201", "a1")}), CannotCreateError(*BytesFromPath(ms)).Text());
  auto expected = SaveBySave({Rec("0599311201", "a1")});
  expected.at("MDATA/" + test::SnapshotName(ms.filename())) =
      before.at("MDATA/" + test::SnapshotName(ms.filename()));
  EXPECT_EQ(Files(), expected);  // the MD file, saved before, is written
}

#ifndef _WIN32
// The user and group, other than root, that the tests below run as root give the data folder to.
constexpr uid_t kUser = 4321;
constexpr gid_t kGroup = 8765;

// Expects work to throw an Error whose text is refused.
void ExpectRefused(const Bytes& refused, const std::function<void()>& work) {
  try {
    work();
    ADD_FAILURE() << "not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.Text(), refused);
  }
}

// As root in a user's data folder: a link of the user's to a file of root's is refused whichever
// file of its folder it is, also after other files of the same folder passed, as it is loaded
// and as it is written.
TEST_F(DataFolder, AForeignLinkIsRefusedAfterOtherFilesOfItsFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  test::TempDir outside;
  WriteAll(outside.path() / "root.txt", "root's\r\n");
  const fs::path link = Path(kR, "069931");
  fs::remove(link);
  fs::create_symlink(outside.path() / "root.txt", link);
  for (const fs::path& p : {dir_.path(), dir_.path() / "MDATA", link, Path(kP, "059931"),
                            Path(kR, "059931"), Path(kP, "069931")})
    ASSERT_EQ(::lchown(p.c_str(), kUser, kGroup), 0) << p;
  const Bytes first = *BytesFromPath(Path(kP, "059931"));
  const Bytes second = *BytesFromPath(Path(kR, "059931"));
  const Bytes linked = *BytesFromPath(link);
  const Bytes refused = msg::Format(msg::ForeignLink(), linked);
  {
    DataFolderTransaction transaction(host_, {});
    EXPECT_TRUE(transaction.Load(first));
    EXPECT_TRUE(transaction.Load(second));
    ExpectRefused(refused, [&] { transaction.Load(linked); });
  }
  {
    DataFolderTransaction transaction(host_, {});
    EXPECT_TRUE(transaction.Load(first));
    transaction.SaveBytes(first, "new\r\n");
    transaction.SaveBytes(second, "new\r\n");
    transaction.SaveBytes(linked, "new\r\n");
    ExpectRefused(refused, [&] { transaction.Commit(); });
  }
  EXPECT_EQ(ReadAll(outside.path() / "root.txt"), "root's\r\n");
}
#endif

#ifndef _WIN32
// As root in a user's data folder: the user swaps MDATA for a link to a folder of root's between
// two files of the same run. The next file is refused, as it is loaded and as it is staged, and
// nothing is read or written in root's folder: the folders on a file's way are looked at again
// for every file.
TEST_F(DataFolder, AFolderSwappedForALinkBetweenTwoFilesIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  const fs::path mdata = dir_.path() / "MDATA";
  for (const fs::path& p : {dir_.path(), mdata, Path(kP, "059931"), Path(kR, "059931"),
                            Path(kP, "069931"), Path(kR, "069931")})
    ASSERT_EQ(::lchown(p.c_str(), kUser, kGroup), 0) << p;
  test::TempDir outside;  // root's
  const fs::path rootsFile = outside.path() / Path(kR, "059931").filename();
  WriteAll(rootsFile, "root's\r\n");
  const test::Snapshot rootsOnly = test::Files(outside.path());
  const fs::path moved = dir_.path() / "MDATA.moved";
  const auto swap = [&] {
    fs::rename(mdata, moved);
    fs::create_symlink(outside.path(), mdata);
    ASSERT_EQ(::lchown(mdata.c_str(), kUser, kGroup), 0);
  };
  const auto unswap = [&] {
    fs::remove(mdata);
    fs::rename(moved, mdata);
  };
  const Bytes first = *BytesFromPath(Path(kP, "059931"));
  const Bytes second = *BytesFromPath(Path(kR, "059931"));
  const Bytes refused = msg::Format(msg::ForeignLink(), *BytesFromPath(mdata));
  {
    DataFolderTransaction transaction(host_, {});
    EXPECT_TRUE(transaction.Load(first));
    swap();
    ExpectRefused(refused, [&] { transaction.Load(second); });
    unswap();
  }
  {
    // The first file's rename then fails too (its temporary file is not where the link leads);
    // what matters is that nothing was made in root's folder by the time of the renames.
    RunOptions options;
    int saving = 0;
    std::optional<test::Snapshot> atTheRenames;
    options.phaseChanged = [&](RunPhase phase, const Bytes&) {
      if (phase == RunPhase::Saving && ++saving == 2) swap();
      if (phase == RunPhase::Replacing) atTheRenames = test::Files(outside.path());
    };
    DataFolderTransaction transaction(host_, options);
    transaction.SaveBytes(first, "new\r\n");
    transaction.SaveBytes(second, "new\r\n");
    EXPECT_THROW(transaction.Commit(), Error);
    EXPECT_EQ(saving, 2);
    EXPECT_EQ(atTheRenames, rootsOnly);
    unswap();
  }
  EXPECT_EQ(test::Files(outside.path()), rootsOnly);
}
#endif

// A killed run leaves its temporary files; the next run that writes the file removes them, and
// only them: the names of earlier versions too, nothing of another pattern or another file.
TEST_F(DataFolder, LeftoversOfAKilledRunAreRemoved) {
  const std::string md = test::SnapshotName(Path(kP, "059931").filename());
  const std::string other = test::SnapshotName(Path(kP, "069931").filename());
  const fs::path mdata = dir_.path() / "MDATA";
  for (const std::string& name :
       {"~orvane-" + md + "-s8xOhb.tmp", md + ".orvane-s8xOhb", "~orvane-" + other + "-s8xOhb.tmp",
        "~orvane-" + md + "-s8xOh.tmp", "~orvane-" + md + "xs8xOhb.tmp", md + ".orvane-s8xOhb.bak",
        md + ".bak"}) {
    WriteAll(mdata / PathFromUtf8(name), "x");
  }
  EXPECT_EQ(Import({Rec("0599311201", "a1")}), std::nullopt);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(mdata)) {
    const std::string name = test::SnapshotName(entry.path().filename());
    if (name.find(".DAT") != name.size() - 4) left.push_back(name);
  }
  std::vector<std::string> kept = {md + ".bak", md + ".orvane-s8xOhb.bak",
                                   "~orvane-" + md + "-s8xOh.tmp", "~orvane-" + md + "xs8xOhb.tmp",
                                   "~orvane-" + other + "-s8xOhb.tmp"};
  std::sort(left.begin(), left.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
}

}  // namespace
}  // namespace orvane
