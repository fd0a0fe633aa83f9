// What another program, another run or a hostile folder does to a run of orvane-cli: two imports
// at once on one data folder, a note written during an import, a FIFO, a device or a huge file
// where a file is read, and whether the renames are followed by a flush of their folder. Each run
// is a real orvane-cli process, killed after a few seconds, so that a hang fails the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/folder_snapshot.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/lines.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::DataFiles;
using test::Files;
using test::ReadAll;
using test::Record;
using test::WriteAll;

struct Outcome {
  int status = -1;  // -1: killed, it did not end in time
  std::string err;
  double seconds = 0;
};

// Starts orvane-cli in folder with args (and stdout, stderr into files there); the process waits
// until the pipe `gate` is closed when one is given, so that two runs begin together.
pid_t Start(const fs::path& folder, const std::vector<std::string>& args, const fs::path& err,
            const int* gate = nullptr, const std::string& program = ORVANE_CLI) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(folder.c_str()) != 0) ::_exit(127);
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int o = ::open("/dev/null", O_WRONLY);
  ::dup2(o, 1);
  ::dup2(e, 2);
  if (gate) {
    ::close(gate[1]);
    char c;
    while (::read(gate[0], &c, 1) > 0) {
    }
  }
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Waits for the process, killing it after `limit`.
int Wait(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    ::usleep(2000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A working folder with the samples' settings, an empty data folder, and inputs of one large
// meeting: 1,512 horses (84 races of 18), made from the samples' records.
class Hostile : public testing::Test {
 protected:
  Hostile() {
    fs::copy_file(fs::path(ORVANE_SAMPLES) / "Orvane.ini", work() / "Orvane.ini");
    Reset();
    for (const char* name : {"KYA061217.txt", "JO061217.txt"}) {
      const Lines sample = SplitLines(ReadAll(fs::path(ORVANE_SAMPLES) / name));
      Lines records;
      for (int race = 1; race <= 84; ++race) {
        for (int horse = 1; horse <= 18; ++horse) {
          char key[11];
          std::snprintf(key, sizeof key, "060656%02d%02d", race, horse);
          Bytes record = sample[records.size() % 8];
          record.replace(0, 10, key);
          records.push_back(record);
        }
      }
      WriteAll(work() / name, JoinLines(records));
    }
    fs::copy_file(fs::path(ORVANE_SAMPLES) / "KYA061217.txt", work() / "KYA061216.txt");
  }

  void Reset() const {
    fs::remove_all(host());
    fs::create_directories(host() / "MDATA");
    fs::create_directories(host() / "HDATA");
  }

  std::vector<std::string> Args(const std::string& command, const std::string& file) const {
    return {"--ini", "Orvane.ini", "--host", "vortan", command, file};
  }

  Outcome Run(const std::string& command, const std::string& file) const {
    const auto begin = std::chrono::steady_clock::now();
    Outcome outcome;
    outcome.status = Wait(Start(work(), Args(command, file), work() / "err.txt"));
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    outcome.err = ReadAll(work() / "err.txt");
    return outcome;
  }

  const fs::path& work() const { return dir_.path(); }
  fs::path host() const { return work() / "vortan"; }
  fs::path Md() const { return host() / "MDATA" / PathFromBytes(ToCp932("MD065中.DAT")); }

  test::TempDir dir_;
};

// Both runs' items are there after every try: the second run waits for the first, and the data
// folder ends as after the two runs one after the other, in either order.
TEST_F(Hostile, TwoImportsAtOnceKeepBothRunsItems) {
  std::vector<test::Snapshot> sequential;
  for (const bool horseFirst : {true, false}) {
    Reset();
    for (const bool horse : {horseFirst, !horseFirst}) {
      ASSERT_EQ(Run(horse ? "horse" : "info", horse ? "KYA061217.txt" : "JO061217.txt").status, 0);
    }
    sequential.push_back(DataFiles(host()));
  }
  ASSERT_FALSE(sequential[0].empty());
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    Reset();
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t horse = Start(work(), Args("horse", "KYA061217.txt"), work() / "err1.txt", gate);
    const pid_t info = Start(work(), Args("info", "JO061217.txt"), work() / "err2.txt", gate);
    ::close(gate[0]);
    ::close(gate[1]);
    EXPECT_EQ(Wait(horse), 0) << ReadAll(work() / "err1.txt");
    EXPECT_EQ(Wait(info), 0) << ReadAll(work() / "err2.txt");
    const auto files = DataFiles(host());
    EXPECT_TRUE(files == sequential[0] || files == sequential[1]);
  }
}

// The user's data program saves a comment file while the import runs: the line it appends as soon
// as the import has opened the file is there afterwards.
TEST_F(Hostile, ALineAppendedDuringAnImportSurvives) {
  const std::string note =
      "0606569901"
      "0"
      "typed in the data program\r\n";
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE(attempt);
    Reset();
    WriteAll(Md(),
             "0606560000"
             "0"
             "an old note\r\n");
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, Md().c_str(), IN_OPEN) < 0)
      GTEST_SKIP() << "no inotify here";
    const pid_t run = Start(work(), Args("horse", "KYA061217.txt"), work() / "err.txt");
    char event[sizeof(inotify_event) + 256];
    ASSERT_GT(::read(watch, event, sizeof event), 0);
    const int fd = ::open(Md().c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(fd, note.data(), note.size()), static_cast<ssize_t>(note.size()));
    ::close(fd);
    ::close(watch);
    EXPECT_EQ(Wait(run), 0) << ReadAll(work() / "err.txt");
    const std::string md = ReadAll(Md());
    EXPECT_NE(md.find(note), std::string::npos);
    EXPECT_NE(md.find("an old note"), std::string::npos);
    EXPECT_NE(md.find("06065684180"), std::string::npos);  // the import's last horse
  }
}

// A stop signal while the run imports or the new files are written stops it: nothing replaced
// (not even the meetings imported before it came), no temporary file left, nothing kept in the
// history, a message naming the file, the signal's status. Once the renames have begun, they
// finish: every file is new. The run waits for the signal at the point given through
// orvane-cli's test seam.
TEST_F(Hostile, AStopSignalBeforeTheRenamesWritesNothingAndAfterThemFinishes) {
  Reset();
  WriteAll(Md(),
           "0606560000"
           "0"
           "an old note\r\n");
  const auto before = Files(host());
  ASSERT_EQ(Run("horse", "KYA061217.txt").status, 0);
  const auto imported = Files(host());
  const struct {
    const char* name;
    std::string pause;  // PHASE:N, where the run waits for the signal
    std::string file;
    int signal;
    bool replaced;
  } cases[] = {
      {"SIGTERM while writing the second file", "saving:2", "KYA061217.txt", SIGTERM, false},
      {"SIGINT while writing the first file", "saving:1", "KYA061217.txt", SIGINT, false},
      {"SIGHUP once the renames began", "replacing:1", "KYA061217.txt", SIGHUP, true},
      // Taken by the import when it leaves the first of the two meetings, saved by then.
      {"SIGINT while importing", "importing:1", "KYA061216.txt", SIGINT, false},
  };
  const fs::path marker = work() / "paused";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    WriteAll(Md(),
             "0606560000"
             "0"
             "an old note\r\n");
    fs::remove(marker);
    ::setenv("ORVANE_CLI_TEST_PAUSE", (c.pause + ":" + marker.string()).c_str(), 1);
    const pid_t run = Start(work(), Args("horse", c.file), work() / "err.txt");
    ::unsetenv("ORVANE_CLI_TEST_PAUSE");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) ::usleep(2000);
    ASSERT_TRUE(fs::exists(marker));
    ::kill(run, c.signal);
    EXPECT_EQ(Wait(run), 128 + c.signal);
    const std::string err = ReadAll(work() / "err.txt");
    auto files = Files(host());
    if (c.replaced) {
      // The history's folder is named by the time of the run.
      std::erase_if(files, [](const auto& f) { return f.first.starts_with("OrvaneBackup/"); });
      auto expected = imported;
      std::erase_if(expected, [](const auto& f) { return f.first.starts_with("OrvaneBackup/"); });
      EXPECT_EQ(files, expected);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(files, before);
      EXPECT_EQ(err, "orvane-cli: " + c.file +
                         ": 処理を中止しました。ファイルは何も変更していません。\n");
    }
  }
}

// A FIFO (which blocks an open for reading until a writer comes), a link to /dev/zero (endless)
// and a sparse file just above the size limit, in each place a file is read: each run ends within
// a second with a message naming the place, and writes nothing. A file above the limit is said to
// be so (a sparse .lzh of zeros is no archive: the .txt beside it is looked for instead).
TEST_F(Hostile, SpecialFilesWhereAFileIsReadEndWithAMessage) {
  const fs::path md = Md();
  const fs::path shownMd = fs::relative(md, work());  // --host names the folder relatively
  const struct {
    const char* name;
    fs::path place;
    std::vector<std::string> args;
    fs::path named;  // the path the message names
  } places[] = {
      {"input", work() / "KYA061218.txt", Args("horse", "KYA061218.txt"), work() / "KYA061218.txt"},
      {"archive", work() / "KYA061218.lzh", Args("horse", "KYA061218.lzh"),
       work() / "KYA061218.txt"},
      {"comment file", md, Args("horse", "KYA061217.txt"), shownMd},
      {"settings", work() / "Orvane.ini", Args("horse", "KYA061217.txt"), "Orvane.ini"},
  };
  const std::string ini = ReadAll(work() / "Orvane.ini");
  for (const auto& place : places) {
    for (const char* kind : {"fifo", "/dev/zero", "huge"}) {
      SCOPED_TRACE(std::string(place.name) + " " + kind);
      Reset();
      fs::remove(place.place);
      if (kind == std::string("fifo")) {
        ASSERT_EQ(::mkfifo(place.place.c_str(), 0644), 0);
      } else if (kind == std::string("huge")) {
        WriteAll(place.place, "");
        fs::resize_file(place.place, (std::uintmax_t{1} << 30) + 1);  // the limit + 1
      } else {
        fs::create_symlink("/dev/zero", place.place);
      }
      // A huge file is not read back; a FIFO or device gives no size.
      const Record record = kind == std::string("huge") ? Record::Stamps : Record::Contents;
      const auto before = Files(host(), record);
      const Outcome o = Run(place.args[4], place.args[5]);
      EXPECT_EQ(o.status, 2) << o.err;
      EXPECT_LT(o.seconds, 1.0);
      EXPECT_NE(o.err.find(place.named.string()), std::string::npos) << o.err;
      EXPECT_EQ(o.err.find("bad_alloc"), std::string::npos) << o.err;
      const bool tooLarge = kind == std::string("huge") && place.place.extension() != ".lzh";
      EXPECT_EQ(o.err.find("は 1GB を超えているので開けません") != std::string::npos, tooLarge)
          << o.err;
      EXPECT_EQ(Files(host(), record), before);
      fs::remove(place.place);
    }
  }
  WriteAll(work() / "Orvane.ini", ini);
}

// What a replaced file was stays: its owner and group (as root), its mode, a link and the file it
// names; a file without write bits or a link to a device is refused; the leftovers of a killed
// run go; a folder copied from Windows in lower case is found and kept.
TEST_F(Hostile, ReplacingKeepsWhatTheFilesWere) {
  const std::string ms = "MDATA/" + PathFromBytes(ToCp932("MS065中.DAT")).string();
  const std::string md = "MDATA/" + Md().filename().string();
  const std::string oldNote =
      "0606560000"
      "0"
      "an old note\r\n";
  Reset();
  WriteAll(Md(), oldNote);
  ASSERT_EQ(Run("horse", "KYA061216.txt").status, 0);
  const auto plain = DataFiles(host());
  const std::string refusedMs = "orvane-cli: KYA061216.txt: ﾌｧｲﾙ " +
                                (fs::path("vortan") / ms).string() + " を作成できません\n";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void(const Outcome&)> check;
  };
  const Case cases[] = {
      {"owner, group and mode",
       [&] {
         ASSERT_EQ(::chmod(Md().c_str(), 0640), 0);
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(Md().c_str(), 4321, 8765), 0);
         }
       },
       [&](const Outcome&) {
         struct stat st {};
         ASSERT_EQ(::stat(Md().c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         if (::geteuid() != 0) return;
         EXPECT_EQ(st.st_uid, 4321u);
         EXPECT_EQ(st.st_gid, 8765u);
       }},
      {"symbolic link",
       [&] {
         fs::create_directory(work() / "notes");
         fs::rename(Md(), work() / "notes" / "md.dat");
         fs::create_symlink("../../notes/md.dat", Md());
       },
       [&](const Outcome& o) {
         EXPECT_EQ(o.status, 0);
         EXPECT_TRUE(fs::is_symlink(Md()));
         EXPECT_EQ(ReadAll(work() / "notes" / "md.dat"), plain.at(md));
         EXPECT_EQ(std::distance(fs::directory_iterator(work() / "notes"), {}), 1);
       }},
      {"link to a device",
       [&] {
         fs::remove(Md());
         fs::create_symlink("/dev/null", Md());
       },
       [&](const Outcome& o) {
         EXPECT_EQ(o.status, 2);
         ASSERT_TRUE(fs::is_symlink(Md()));
         EXPECT_EQ(fs::read_symlink(Md()), "/dev/null");
         EXPECT_FALSE(fs::exists(host() / ms));
       }},
      {"no write bit, whoever runs",
       [&] {
         WriteAll(host() / ms,
                  "0606560000"
                  "1"
                  "read-only\r\n");
         ASSERT_EQ(::chmod((host() / ms).c_str(), 0444), 0);
       },
       [&](const Outcome& o) {
         EXPECT_EQ(o.status, 2);
         EXPECT_EQ(o.err, refusedMs);
         EXPECT_EQ(ReadAll(host() / ms),
                   "0606560000"
                   "1"
                   "read-only\r\n");
       }},
      {"leftovers of a killed run",
       [&] {
         WriteAll(host() / (md + ".orvane-s8xOhb"), "partial");
         WriteAll(host() / ("MDATA/~orvane-" + Md().filename().string() + "-s8xOhb.tmp"), "x");
       },
       [&](const Outcome& o) {
         EXPECT_EQ(o.status, 0);
         EXPECT_EQ(DataFiles(host()), plain);
       }},
      {"lower-case names",
       [&] {
         fs::rename(Md(), host() / "MDATA" / PathFromBytes(ToCp932("md065中.dat")));
         fs::rename(host() / "MDATA", host() / "mdata");
       },
       [&](const Outcome& o) {
         EXPECT_EQ(o.status, 0);
         EXPECT_FALSE(fs::exists(host() / "MDATA"));
         EXPECT_EQ(ReadAll(host() / "mdata" / PathFromBytes(ToCp932("md065中.dat"))), plain.at(md));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    fs::remove_all(work() / "notes");
    WriteAll(Md(), oldNote);
    c.prepare();
    c.check(Run("horse", "KYA061216.txt"));
  }
}

// A user who may not write a comment file of another user gets the message, as the program always
// said for a file it cannot write; the folder being writable does not make the file the user's,
// nor may the run hand it to the user by replacing it.
TEST_F(Hostile, AnotherUsersFileThatTheRunCannotWriteIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run orvane-cli as another user";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  const std::string note =
      "0606560000"
      "0"
      "a note of its owner\r\n";
  WriteAll(Md(), note);
  ASSERT_EQ(::chown(Md().c_str(), 4321, 4321), 0);
  ASSERT_EQ(::chmod(Md().c_str(), 0644), 0);
  for (const fs::path& folder : {work(), host(), host() / "MDATA"}) {
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  }
  std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", ORVANE_CLI};
  for (const std::string& arg : Args("horse", "KYA061216.txt")) args.push_back(arg);
  const int status = Wait(Start(work(), args, work() / "err.txt", nullptr, "/usr/bin/setpriv"));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(ReadAll(work() / "err.txt"),
            "orvane-cli: KYA061216.txt: ﾌｧｲﾙ " +
                (fs::path("vortan") / "MDATA" / Md().filename()).string() + " を作成できません\n");
  struct stat st {};
  ASSERT_EQ(::stat(Md().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(ReadAll(Md()), note);
}

// As root in a data folder of a user's: a link of the user's that leads out of the folder to a
// file or folder of root's is refused, naming the link, with nothing written there or anywhere,
// while one that leads to the user's own file is followed; and what the run makes (new comment
// files, the history's folders and files) is the user's, so that the user's next run can go on.
TEST_F(Hostile, AsRootInAUsersFolderLinksAndNewFilesFollowTheUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  constexpr uid_t kUser = 4321;
  constexpr gid_t kGroup = 8765;
  const auto giveAway = [&](const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), kUser, kGroup), 0) << path;
  };
  const fs::path outside = work() / "outside";
  const fs::path shownMd = fs::relative(Md(), work());
  const std::string refused = "orvane-cli: KYA061216.txt: ﾘﾝｸ " + shownMd.string() +
                              " は持ち主の違うﾃﾞｰﾀﾌｫﾙﾀﾞの外のﾌｧｲﾙを指しているので使えません\n";
  const struct {
    const char* name;
    bool rootsTarget;  // the target is root's: the link must not be followed
    bool dangling;
  } cases[] = {
      {"to a file of root's", true, false},
      {"dangling, into a folder of root's", true, true},
      {"to a file of the user's own", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    fs::remove_all(outside);
    fs::create_directory(outside);
    for (const fs::path& p : {host(), host() / "MDATA", host() / "HDATA"}) giveAway(p);
    if (!c.dangling)
      WriteAll(outside / "md.dat",
               "0606560000"
               "0"
               "outside\r\n");
    if (!c.rootsTarget) giveAway(outside / "md.dat");
    fs::create_symlink(outside / "md.dat", Md());
    giveAway(Md());
    const std::string outsideBefore = c.dangling ? "" : ReadAll(outside / "md.dat");
    const Outcome o = Run("horse", "KYA061216.txt");
    if (c.rootsTarget) {
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.err, refused);
      EXPECT_EQ(c.dangling, !fs::exists(outside / "md.dat"));
      if (!c.dangling) {
        EXPECT_EQ(ReadAll(outside / "md.dat"), outsideBefore);
      }
      EXPECT_FALSE(fs::exists(host() / "OrvaneBackup"));
      continue;
    }
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(ReadAll(outside / "md.dat"), outsideBefore);
    for (const auto& entry : fs::recursive_directory_iterator(host())) {
      struct stat st {};
      ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, kUser) << entry.path();
      EXPECT_EQ(st.st_gid, kGroup) << entry.path();
    }
  }
}

// Every new file of a run is flushed (fsync of a descriptor of it) before the first of them is
// renamed into place; after the renames, each folder they were made in is flushed.
TEST_F(Hostile, TheRenamesComeAfterTheFlushesAndAreFollowedByAFlushOfTheirFolder) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const fs::path log = work() / "trace.txt";
  std::vector<std::string> args = {
      "-f", "-qq",        "-e",      "trace=openat,rename,renameat,renameat2,fsync",
      "-o", log.string(), ORVANE_CLI};
  for (const auto& arg : Args("horse", "KYA061217.txt")) args.push_back(arg);
  const pid_t run = Start(work(), args, work() / "err.txt", nullptr, "/usr/bin/strace");
  ASSERT_EQ(Wait(run), 0) << ReadAll(work() / "err.txt");
  const Lines trace = SplitLines(ReadAll(log));
  if (trace.empty()) GTEST_SKIP() << "strace could not trace here: " << ReadAll(work() / "err.txt");
  // The temporary files of the data folder, each flushed or not yet, up to the first rename of one.
  const Bytes temporary = "vortan/MDATA/~orvane-";  // as Args names the data folder
  const auto quoted = [](const Bytes& line) {
    const std::size_t open = line.find('"');
    return line.substr(open + 1, line.find('"', open + 1) - open - 1);
  };
  std::map<Bytes, bool> written;  // temporary file -> whether an fsync of it was seen
  std::map<Bytes, Bytes> opened;  // descriptor -> the file it was last opened on
  std::set<Bytes> flushedFolders;
  for (const Bytes& line : trace) {
    if (line.find("rename") != std::string::npos && quoted(line).starts_with(temporary)) break;
    if (line.find("openat(") != std::string::npos && line.find(" = ") != std::string::npos) {
      const Bytes file = quoted(line);
      opened[line.substr(line.rfind(" = ") + 3)] = file;
      if (file.starts_with(temporary)) written.try_emplace(file, false);
    } else if (const std::size_t at = line.find("fsync("); at != std::string::npos) {
      const auto fd = opened.find(line.substr(at + 6, line.find(')', at) - at - 6));
      if (fd != opened.end() && fd->second.starts_with(temporary)) written[fd->second] = true;
      if (fd != opened.end()) flushedFolders.insert(fd->second);
    }
  }
  EXPECT_GE(written.size(), 2u);
  for (const auto& [file, done] : written) EXPECT_TRUE(done) << file;
  // The first run makes the history folder: its backup is found only through that folder's name
  // in the data folder, so both are flushed before anything is replaced.
  EXPECT_TRUE(flushedFolders.contains("vortan/")) << "the data folder";
  // The history folder is opened by its name in the open data folder (openat on its descriptor).
  EXPECT_TRUE(flushedFolders.contains("OrvaneBackup")) << "the history folder";
  // The descriptor of the MDATA folder opened after the last rename into it, and its fsync. (The
  // run's entry in the ledger of imports comes later, in a folder of its own.)
  std::size_t lastRename = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].find("rename") != std::string::npos &&
        trace[i].find(temporary) != std::string::npos)
      lastRename = i;
  }
  ASSERT_GT(lastRename, 0u);
  std::string folderFd;
  bool flushed = false;
  for (std::size_t i = lastRename + 1; i < trace.size(); ++i) {
    const Bytes& line = trace[i];
    if (line.find("openat(") != std::string::npos && line.find("/MDATA/\"") != std::string::npos &&
        line.find("O_DIRECTORY") != std::string::npos) {
      folderFd = line.substr(line.rfind("= ") + 2);
    }
    if (!folderFd.empty() && line.find("fsync(" + folderFd + ")") != std::string::npos)
      flushed = true;
  }
  EXPECT_TRUE(flushed);
}

}  // namespace
}  // namespace orvane
