#include "convert/arrivals.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "text/error.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteAll;

TEST(ZarnFilesIn, TakesTheKindsFilesOfAnyCaseInNameOrder) {
  TempDir dir;
  for (const char* name : {"TY061217.txt", "OZ061217.LZH", "KYA061217.Txt", "KYB061217.lzh",
                           "ty061217.txt", "README.md", "JO061217.ini", "SEA061217", "TY.txt"})
    WriteAll(dir.path() / name, "x");
  fs::create_directory(dir.path() / "JO000000.txt");
  EXPECT_EQ(ZarnFilesIn(dir.folder(), std::nullopt),
            (std::vector<Bytes>{"KYA061217.Txt", "KYB061217.lzh", "OZ061217.LZH", "TY.txt",
                                "TY061217.txt"}));
  EXPECT_EQ(ZarnFilesIn(dir.folder(), InputKind::Horse),
            (std::vector<Bytes>{"KYA061217.Txt", "KYB061217.lzh"}));
  EXPECT_THROW(ZarnFilesIn(dir.folder() + "missing/", std::nullopt), Error);
}

// A download written in parts is handed out once, at the first look that finds it as the last
// one did; written again later, it is handed out again.
TEST(Arrivals, AFileIsHandedOutOnceItHasStoppedGrowing) {
  TempDir dir;
  const fs::path file = dir.path() / "TY061217.txt";
  Arrivals arrivals;
  const auto look = [&] { return arrivals.Settled(LookAt(dir.folder(), std::nullopt)); };
  const std::vector<Bytes> none, it = {"TY061217.txt"};

  EXPECT_EQ(look(), none);
  EXPECT_FALSE(arrivals.Pending());
  WriteAll(file, "first half");
  EXPECT_EQ(look(), none);
  WriteAll(file, "first half, second half");
  EXPECT_EQ(look(), none);
  EXPECT_TRUE(arrivals.Pending());
  EXPECT_EQ(look(), it);
  EXPECT_FALSE(arrivals.Pending());
  EXPECT_EQ(look(), none);
  EXPECT_EQ(look(), none);

  fs::remove(file);
  EXPECT_EQ(look(), none);
  WriteAll(file, "issued again");
  EXPECT_EQ(look(), none);
  EXPECT_EQ(look(), it);
}

}  // namespace
}  // namespace orvane
