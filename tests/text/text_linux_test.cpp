// POSIX permission bits of the files the program writes (Windows has none; its read-only
// attribute is tested with the other line-file tests).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"
#include "text/lines.h"

namespace orvane {
namespace {

TEST(LineFiles, ANewFileGetsTheUsualPermissionsAndAnOldOneKeepsItsOwn) {
  test::TempDir dir;
  const Bytes path = dir.folder() + "a.ini";
  const mode_t mask = ::umask(022);
  WriteLines(path, {"1"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ::chmod(path.c_str(), 0664);
  WriteLines(path, {"2"});
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ::umask(mask);
}

}  // namespace
}  // namespace orvane
