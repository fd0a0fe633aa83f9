// The file-system seam with the names Windows makes hard: CP932 names whose second byte is 0x5C
// (the Windows separator), names without a CP932 form, and a folder lock taken twice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/file_system.h"
#include "text/lines.h"

namespace orvane {
namespace {

TEST(FileSystemNames, JapaneseNamesEndingIn5CAreFilesOfTheirOwn) {
  test::TempDir dir;
  const Bytes folder = dir.folder() + ToCp932("競馬表");
  std::filesystem::create_directory(PathFromBytes(folder));
  const Bytes file = WithTrailingSeparator(folder) + ToCp932("MD065ソ.DAT");
  WriteLines(file, {"a"});
  EXPECT_TRUE(std::filesystem::exists(dir.path() / u8"競馬表" / u8"MD065ソ.DAT"));
  EXPECT_EQ(StatusOf(file).type, FileType::Regular);
  EXPECT_EQ(StatusOf(folder).type, FileType::Folder);
  EXPECT_EQ(ReadLines(file), Lines{"a"});

  // A name with no CP932 form is left out of the listing; the others come back as their bytes.
  test::WriteAll(dir.path() / u8"競馬表" / u8"caf\u00e9\u0101.txt", "x");
  EXPECT_EQ(FolderEntries(folder), std::vector<Bytes>{ToCp932("MD065ソ.DAT")});
}

// A name with a byte that is not CP932 names only itself: on Windows the byte becomes '?', which
// no file name holds, rather than dropping out and so naming the file without it.
TEST(FileSystemNames, ANameWithABadByteNamesNoOtherFile) {
  test::TempDir dir;
  test::WriteAll(dir.path() / "ab", "another file");
  const Bytes bad = dir.folder() + "ab\x81";
  EXPECT_EQ(StatusOf(bad).type, FileType::Missing);
  EXPECT_EQ(ReadFileIfExists(bad), std::nullopt);
}

TEST(FileSystemNames, AFolderLockIsHeldAgainstASecondTaker) {
  test::TempDir dir;
  const Bytes folder = dir.folder();
  FolderLock first;
  ASSERT_EQ(first.Take(folder, std::chrono::milliseconds(0)), LockStatus::Taken);
  FolderLock second;
  EXPECT_EQ(second.Take(folder, std::chrono::milliseconds(50)), LockStatus::Busy);
  FolderLock missing;
  EXPECT_EQ(missing.Take(folder + "gone", std::chrono::milliseconds(0)), LockStatus::Missing);
}

}  // namespace
}  // namespace orvane
