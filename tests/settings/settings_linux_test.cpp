// Settings files that only Linux can make fail on purpose: a file-size limit (setrlimit) that stops
// a save halfway, /proc, where nobody may create a file, and a file that a process of another user
// (fork, setuid) may not read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "settings/settings_file.h"
#include "text/error.h"

namespace orvane {
namespace {

using test::SettingsFile;

// A file without read permission: the load fails, and the save at the end writes a whole file of
// defaults over it. Root reads every file, so the load runs as nobody in a child process.
TEST_F(SettingsFile, FileWithoutReadPermissionIsReplacedByAWholeFileOfDefaults) {
  constexpr uid_t kNobody = 65534;
  Write({"0.30;old", "/old/"});
  std::filesystem::permissions(PathFromBytes(ini), std::filesystem::perms::owner_write);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(PathFromBytes(ini).c_str(), kNobody, kNobody), 0);
  }
  const Bytes cannotOpen = ToCp932("ﾌｧｲﾙ ") + ini + ToCp932(" は開けません");
  const Lines defaults = DefaultLines();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(10);
    Settings s;
    try {
      LoadSettings(s, ini, start);
      ::_exit(11);
    } catch (const Error& e) {
      if (e.Text() != cannotOpen) ::_exit(12);
    }
    if (SettingsLines(s) != defaults) ::_exit(13);
    try {
      SaveSettings(s, ini);
    } catch (const Error&) {
      ::_exit(14);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 11: loaded, 12: another error, 13: not the defaults, 14: the save failed.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FileBytes(), JoinLines(defaults));
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileWhole) {
  Settings s;
  SetDefaultSettings(s, start);
  SaveSettings(s, ini);
  const std::string before = FileBytes();
  s.hostFolder = "/changed/";

  // A write that fails halfway: the file-size limit stops it after 1000 bytes.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(SaveSettings(s, ini), Error);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A folder nobody may create files in.
  try {
    SaveSettings(s, "/proc/Orvane.ini");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Utf8(), "ﾌｧｲﾙ /proc/Orvane.ini を作成できません");
  }
}

}  // namespace
}  // namespace orvane
