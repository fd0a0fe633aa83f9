// Failed saves of Orvane.ini that only Linux can cause on purpose: a file-size limit (setrlimit)
// that stops the write halfway, and /proc, where nobody may create a file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "settings/settings.h"
#include "support/temp_dir.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

class SettingsSaveFault : public testing::Test {
 protected:
  test::TempDir dir;
  Bytes start = dir.folder();
  Bytes ini = IniPath(start);
  std::string FileBytes() { return test::ReadAll(ini); }
};
TEST_F(SettingsSaveFault, AFailedSaveLeavesTheOldFileWhole) {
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
