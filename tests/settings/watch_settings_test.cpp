#include "settings/watch_settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace orvane {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

TEST(WatchSettings, KeptInAFileOfTheirOwnBesideTheSettings) {
  TempDir dir;
  EXPECT_EQ(LoadWatchSettings(dir.folder()), WatchSettings{});
  const WatchSettings watch{"/home/user/zarn/", true};
  SaveWatchSettings(dir.folder(), watch);
  EXPECT_EQ(LoadWatchSettings(dir.folder()), watch);
  EXPECT_EQ(ReadAll(dir.path() / "OrvaneWatch.ini"), "Orvane watch 1\r\n/home/user/zarn/\r\n1\r\n");
}

// Anything else starts the window with the watch off.
TEST(WatchSettings, AFileOfAnotherFormGivesTheWatchOff) {
  for (const char* contents : {"", "Orvane watch 2\r\n/z/\r\n1\r\n", "Orvane watch 1\r\n/z/\r\n",
                               "Orvane watch 1\r\n/z/\r\nyes\r\n", "Orvane watch 1\r\n\r\n1\r\n",
                               "Orvane watch 1\r\n/z/\r\n1\r\nmore\r\n"}) {
    TempDir dir;
    WriteAll(dir.path() / "OrvaneWatch.ini", contents);
    EXPECT_FALSE(LoadWatchSettings(dir.folder()).on) << contents;
  }
}

}  // namespace
}  // namespace orvane
