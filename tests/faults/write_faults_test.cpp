// Faults on the write path: a write that fails at any byte, a full disk, a read-only folder, a
// rename that cannot replace the target. Whatever fails, every comment file, odds file and
// Orvane.ini is byte for byte the old one or the new one, no temporary file stays behind, and the
// error names the file that could not be written.
//
// The tests run as root, for whom permissions stop nothing, so the faults come from the kernel:
// RLIMIT_FSIZE makes writes past a byte fail with EFBIG (SIGXFSZ ignored), a small tmpfs fills
// up, a read-only bind mount refuses every change, and rename cannot replace a non-empty folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "convert/comment_file.h"
#include "convert/comment_store.h"
#include "convert/data_folder.h"
#include "convert/history.h"
#include "convert/importers.h"
#include "convert/odds.h"
#include "settings/settings.h"
#include "support/folder_snapshot.h"
#include "support/forwarding_store.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::DataFiles;
using test::Files;
using test::ReadAll;
using test::Snapshot;
using test::WriteAll;

void Restore(const fs::path& folder, const Snapshot& files) {
  for (const auto& [name, data] : Files(folder)) fs::remove(folder / name);
  for (const auto& [name, data] : files) {
    fs::create_directories((folder / name).parent_path());
    WriteAll(folder / name, data);
  }
}

// Each file as it should be after a fault: the old state, with the names in `renewed` new.
Snapshot Expected(const Snapshot& before, const Snapshot& after,
                  const std::vector<std::string>& renewed) {
  Snapshot expected = before;
  for (const auto& name : renewed) expected[name] = after.at(name);
  return expected;
}

Bytes CannotCreate(const fs::path& path) { return CannotCreateError(*BytesFromPath(path)).Text(); }

// Writes fail from byte `limit` of a file on while this lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// Runs a save; its error text, or nothing when it succeeded.
std::optional<Bytes> ErrorOf(const std::function<void()>& save) {
  try {
    save();
  } catch (const Error& e) {
    return e.Text();
  }
  return std::nullopt;
}

// Mounts of this test process only: a private mount namespace, entered once.
bool PrivateMounts() {
  static const bool entered = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

class Mount {
 public:
  ~Mount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  bool ReadOnlyBind(const fs::path& folder) {
    target_ = folder;
    mounted_ =
        PrivateMounts() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    return mounted_ && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                               nullptr) == 0;
  }
  bool Tmpfs(const fs::path& folder, std::size_t bytes) {
    target_ = folder;
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ =
        PrivateMounts() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return mounted_;
  }

 private:
  fs::path target_;
  bool mounted_ = false;
};

// Fills a file system up to its last free byte.
void FillUp(const fs::path& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  const std::string block(512, 'f');
  while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
  }
  std::fclose(out);
  for (std::size_t n = block.size() / 2; n > 0; n /= 2) {
    out = std::fopen(file.c_str(), "ab");
    while (std::fwrite(block.data(), 1, n, out) == n && std::fflush(out) == 0) {
    }
    std::fclose(out);
  }
}

// The three writers, each with an old file in place and a save that replaces it.
struct Writer {
  const char* name;
  std::string file;                                  // relative to the folder
  std::function<void(const fs::path&)> prepare;      // writes the old file(s)
  std::function<void(const fs::path& folder)> save;  // writes the new file
  bool readsFirst = false;                           // the save loads the file before
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

Settings EditedSettings(const Bytes& host) {
  Settings settings;
  SetDefaultSettings(settings, host);
  settings.Layout(4, CommentKind::Prediction) = {true, 20, ToCp932("脚質"), "/"};
  settings.Layout(0, CommentKind::Result) = {true, 0, "IDM", " "};
  return settings;
}

Bytes HorseRecord(std::string_view horse, char code) {
  Bytes record = Bytes(horse) + Bytes(170, ' ');
  record.replace(54, 5, " 52.0");
  record[89] = code;
  return record;
}

const Bytes kMeetings[] = {"051061", "061071", "091081"};
Bytes Host(const fs::path& folder) { return *BytesFromPath(folder) + kPathSeparator; }
fs::path CommentPath(const fs::path& folder, CommentKind kind, const Bytes& meeting) {
  return PathFromBytes(CommentFilePath(Host(folder), kind, meeting));
}

std::vector<Writer> Writers() {
  return {
      {"Orvane.ini", kIniName,
       [](const fs::path& folder) {
         Settings old;
         SetDefaultSettings(old, "/v/");
         SaveSettings(old, Host(folder) + kIniName);
       },
       [](const fs::path& folder) {
         SaveSettings(EditedSettings("/v/"), Host(folder) + kIniName);
       }},
      {"odds file", "HDATA/OD061217.CSV",
       [](const fs::path& folder) {
         fs::create_directories(folder / "HDATA");
         WriteAll(folder / "HDATA/OD061217.CSV", "old odds\r\n");
       },
       [](const fs::path& folder) {
         const Lines records = {"06065611 3" + Bytes(400, '1')};
         const Settings settings = EditedSettings(Host(folder));
         RunInDataFolder(settings.hostFolder, {}, [&](CommentStore& store) {
           ConvertOdds(records, "OZ061217.txt", settings, store);
         });
       }},
      {"comment file",
       "MDATA/" + CommentPath("", CommentKind::Prediction, kMeetings[0]).filename().string(),
       [](const fs::path& folder) {
         fs::create_directories(folder / "MDATA");
         WriteAll(CommentPath(folder, CommentKind::Prediction, kMeetings[0]),
                  "0510610199"
                  "0old comment of another horse\r\n");
       },
       [](const fs::path& folder) {
         const Settings settings = EditedSettings(Host(folder));
         RunInDataFolder(settings.hostFolder, {}, [&](CommentStore& store) {
           ImportHorseData({HorseRecord("0510610101", '2')}, settings, store);
         });
       },
       true},
  };
}

class WriteFaults : public ::testing::TestWithParam<Writer> {
 protected:
  // The folder with the old files, and the files a save writes into a copy of it.
  void SetUp() override {
    GetParam().prepare(folder());
    before_ = Files(folder());
    test::TempDir scratch;
    GetParam().prepare(scratch.path());
    GetParam().save(scratch.path());
    after_ = Files(scratch.path());
    ASSERT_NE(before_.at(GetParam().file), after_.at(GetParam().file));
  }
  const fs::path& folder() const { return dir_.path(); }
  fs::path target() const { return folder() / GetParam().file; }
  std::optional<Bytes> Save() const {
    return ErrorOf([&] { GetParam().save(folder()); });
  }

  test::TempDir dir_;
  Snapshot before_;
  Snapshot after_;
};

TEST_P(WriteFaults, AWriteFailingAtAnyByteLeavesTheOldFile) {
  const std::size_t size = after_.at(GetParam().file).size();
  for (std::size_t limit = 0; limit <= size; ++limit) {
    SCOPED_TRACE(limit);
    std::optional<Bytes> error;
    {
      FileSizeLimit fault(limit);
      error = Save();
    }
    if (limit < size) {
      EXPECT_EQ(error, CannotCreate(target()));
      EXPECT_EQ(Files(folder()), before_);
    } else {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(Files(folder()), after_);
    }
    Restore(folder(), before_);
  }
}

TEST_P(WriteFaults, AFullDiskLeavesTheOldFile) {
  Mount mount;
  if (!mount.Tmpfs(folder(), 64 * 1024))
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  GetParam().prepare(folder());
  FillUp(folder() / "filler");
  const Snapshot full = Files(folder());
  EXPECT_EQ(Save(), DiskFullError(*BytesFromPath(target())).Text());
  EXPECT_EQ(Files(folder()), full);
  // With room again the same save goes through.
  fs::remove(folder() / "filler");
  EXPECT_EQ(Save(), std::nullopt);
  EXPECT_EQ(Files(folder()), after_);
}

TEST_P(WriteFaults, AReadOnlyFolderLeavesTheOldFile) {
  Mount mount;
  if (!mount.ReadOnlyBind(folder()))
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  EXPECT_EQ(Save(), CannotCreate(target()));
  EXPECT_EQ(Files(folder()), before_);
}

TEST_P(WriteFaults, ARenameThatCannotReplaceTheTargetLeavesNoTemporaryFile) {
  fs::remove(target());
  fs::create_directory(target());
  WriteAll(target() / "inside", "a folder where the file should be");
  const Snapshot blocked = Files(folder());
  const auto error = Save();
  // The comment import reads the file before it writes it, and a folder cannot be read either.
  const bool read = GetParam().readsFirst;
  EXPECT_EQ(error,
            read ? CannotOpenError(*BytesFromPath(target())).Text() : CannotCreate(target()));
  EXPECT_EQ(Files(folder()), blocked);
}

std::string WriterName(const ::testing::TestParamInfo<Writer>& writer) {
  std::string name = writer.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, WriteFaults, ::testing::ValuesIn(Writers()), WriterName);

// An import as the command runs it, into the data folder of the settings.
void Import(const Settings& settings, const Lines& records,
            const std::function<CommentStore&(CommentStore&)>& wrap = {}) {
  RunInDataFolder(settings.hostFolder, {}, [&](CommentStore& store) {
    ImportHorseData(records, settings, wrap ? wrap(store) : store);
  });
}

// A run over three meetings: two horses each, an old file of other horses' lines in front that
// makes every save larger than the one before, so a size limit can pick the save that fails.
class ThreeMeetings : public ::testing::Test {
 protected:
  static constexpr int kSaves = 6;  // prediction then result file of each meeting

  void SetUp() override {
    fs::create_directories(folder() / "MDATA");
    for (int m = 0; m < 3; ++m) {
      for (int k = 0; k < 2; ++k) {
        const auto kind = static_cast<CommentKind>(k);
        paths_.push_back(CommentPath(folder(), kind, kMeetings[m]));
        Bytes old;
        for (int pad = 0; pad <= 2 * m + k; ++pad) {
          old += kMeetings[m] + "99" + std::to_string(10 + pad) + static_cast<char>('0' + k) +
                 "old" + Bytes(57, ' ') + "\r\n";
        }
        WriteAll(paths_.back(), old);
      }
      for (const char* horse : {"01", "02"})
        records_.push_back(HorseRecord(kMeetings[m] + "01" + horse, '3'));
    }
    before_ = Files(folder());
    settings_ = EditedSettings(Host(folder()));
  }

  // What an undisturbed run writes, and the size of each save in order.
  Snapshot Undisturbed() {
    test::TempDir clean;
    Restore(clean.path(), before_);
    Settings settings = settings_;
    settings.hostFolder = Host(clean.path());
    Import(settings, records_);
    return DataFiles(clean.path());
  }

  std::string Name(int save) const {
    return fs::relative(paths_[static_cast<std::size_t>(save)], folder()).string();
  }

  std::vector<std::string> SavedBefore(int save) const {
    std::vector<std::string> names;
    for (int s = 0; s < save; ++s) names.push_back(Name(s));
    return names;
  }

  const fs::path& folder() const { return dir_.path(); }

  test::TempDir dir_;
  std::vector<fs::path> paths_;
  Lines records_;
  Snapshot before_;
  Settings settings_;
};

// The faults of one file of a run, which the files written before it must survive: a disk that
// has no room for it (the files grow in the order of the saves, so a size limit just below its
// size lets every file before it through), or a folder put where the file is after the run read
// it, which the rename cannot replace.
enum class Fault { NoRoom, FolderInTheWay };

// A store that puts a folder in the way of the file of save number `failing` as it is saved.
class FolderInTheWay final : public test::ForwardingStore {
 public:
  FolderInTheWay(CommentStore& store, int failing) : ForwardingStore(store), failing_(failing) {}
  void SaveBytes(const Bytes& path, Bytes contents) override {
    if (saves_++ == failing_) {
      const fs::path target = PathFromBytes(path);
      fs::remove(target);
      fs::create_directory(target);
      WriteAll(target / "inside", "blocker");
    }
    ForwardingStore::SaveBytes(path, std::move(contents));
  }

 private:
  int failing_;
  int saves_ = 0;
};

TEST_F(ThreeMeetings, AFailedSaveKeepsTheSavesBeforeAndWritesNothingAfter) {
  const Snapshot after = Undisturbed();
  for (const Fault fault : {Fault::NoRoom, Fault::FolderInTheWay}) {
    for (int failing = 0; failing < kSaves; ++failing) {
      SCOPED_TRACE(Name(failing) + (fault == Fault::NoRoom ? " no room" : " folder in the way"));
      Restore(folder(), before_);
      const auto error = ErrorOf([&] {
        if (fault == Fault::NoRoom) {
          FileSizeLimit limit(after.at(Name(failing)).size() - 1);
          return Import(settings_, records_);
        }
        std::optional<FolderInTheWay> blocker;
        Import(settings_, records_, [&](CommentStore& store) -> CommentStore& {
          return blocker.emplace(store, failing);
        });
      });
      EXPECT_EQ(error, CannotCreate(paths_[static_cast<std::size_t>(failing)]));
      Snapshot expected = Expected(before_, after, SavedBefore(failing));
      if (fault == Fault::FolderInTheWay) {
        expected.erase(Name(failing));
        expected[Name(failing) + "/inside"] = "blocker";
      }
      EXPECT_EQ(Files(folder()), expected);
      fs::remove_all(paths_[static_cast<std::size_t>(failing)]);
    }
  }
}

// orvane-cli in a child process whose files may not grow beyond `limit` bytes; its exit status
// and what it printed on stderr.
struct CliRun {
  int status = -1;
  std::string err;
};

CliRun RunCliLimited(const std::vector<std::string>& args, rlim_t limit) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::freopen("/dev/null", "w", stdout);
    ::close(pipeFds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lowered{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    std::vector<char*> argv;
    static std::string cli = ORVANE_CLI;
    argv.push_back(cli.data());
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  CliRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    run.err.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A disk without room for one of the files: the files saved before it are replaced, and they
// are in the import history, which is written just before the renames, so that undo gives back
// the folder as it was.
TEST_F(ThreeMeetings, OrvaneCliStoppedByAFullDiskAtEachSave) {
  test::TempDir work;
  const fs::path ini = work.path() / kIniName;
  const fs::path input = work.path() / "KYA061215.txt";
  SaveSettings(settings_, *BytesFromPath(ini));
  WriteAll(input, JoinLines(records_));
  const std::vector<std::string> args = {"--ini", ini, "--host", folder(), "horse", input};
  const fs::path history = folder() / kHistoryFolderName;

  ASSERT_EQ(RunCliLimited(args, RLIM_INFINITY).status, 0);
  const Snapshot after = DataFiles(folder());
  for (int save = 1; save < kSaves; ++save) {
    ASSERT_GT(after.at(Name(save)).size(), after.at(Name(save - 1)).size())
        << "fixture: sizes must grow";
  }
  for (int failing = 0; failing < kSaves; ++failing) {
    SCOPED_TRACE(Name(failing));
    Restore(folder(), before_);
    fs::remove_all(history);
    const CliRun run = RunCliLimited(args, after.at(Name(failing)).size() - 1);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(paths_[static_cast<std::size_t>(failing)].string()), std::string::npos)
        << run.err;
    EXPECT_EQ(DataFiles(folder()), Expected(before_, after, SavedBefore(failing)));
    EXPECT_EQ(RunCliLimited({"--ini", ini, "--host", folder(), "undo"}, RLIM_INFINITY).status,
              failing == 0 ? 1 : 0);  // nothing replaced, nothing to take back
    EXPECT_EQ(DataFiles(folder()), before_);
  }
}

}  // namespace
}  // namespace orvane
