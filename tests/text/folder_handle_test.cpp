#include "text/folder_handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/folder_snapshot.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

// A folder of a file, a subfolder and two links (to a file and to a folder outside it): every
// call on a name takes the link itself, never what it leads to.
TEST(FolderHandle, ANameThatIsALinkIsNeverFollowed) {
  test::TempDir inside, outside;
  fs::create_directory(inside.path() / "sub");
  WriteAll(inside.path() / "file", "data");
  WriteAll(outside.path() / "target", "outside");
  std::error_code error;
  fs::create_symlink(outside.path() / "target", inside.path() / "link", error);
  fs::create_directory_symlink(outside.path(), inside.path() / "folder-link", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  const test::Snapshot before = test::Files(outside.path());

  FolderHandle folder;
  ASSERT_EQ(folder.Open(*BytesFromPath(inside.path())), HandleStatus::Opened);
  const std::pair<const char*, HandleStatus> opened[] = {{"sub", HandleStatus::Opened},
                                                         {"folder-link", HandleStatus::NotFolder},
                                                         {"file", HandleStatus::NotFolder},
                                                         {"missing", HandleStatus::Missing}};
  for (const auto& [name, status] : opened) {
    FolderHandle child;
    EXPECT_EQ(child.OpenIn(folder, name), status) << name;
  }
  EXPECT_EQ(folder.StatusOf("link").type, EntryType::Link);
  EXPECT_EQ(folder.StatusOf("folder-link").type, EntryType::Link);
  EXPECT_EQ(EntryStatusOf(*BytesFromPath(inside.path() / "link")).type, EntryType::Link);

  EXPECT_EQ(folder.ReadFile("file", 4), "data");
  EXPECT_EQ(folder.ReadFile("file", 3), std::nullopt);  // over the limit
  EXPECT_EQ(folder.ReadFile("link", 100), std::nullopt);
  EXPECT_FALSE(folder.WriteNewFile("link", "written through"));
  EXPECT_FALSE(folder.WriteNewFile("file", "written over"));
  EXPECT_TRUE(folder.WriteNewFile("new", "new"));
  EXPECT_EQ(ReadAll(inside.path() / "new"), "new");
  EXPECT_EQ(ReadAll(inside.path() / "file"), "data");

  EXPECT_TRUE(folder.RemoveFile("folder-link"));
  EXPECT_TRUE(folder.RemoveFile("link"));
  EXPECT_EQ(test::Files(outside.path()), before);
}

// A file read through a folder of the folder, in one open where the system has one: a link on the
// way or at the end is said as such and never followed, and what is there comes with the read.
TEST(FolderHandle, AFileInAFolderIsReadWithoutFollowingALink) {
  test::TempDir inside, outside;
  fs::create_directories(inside.path() / "sub" / "folder");
  WriteAll(inside.path() / "sub" / "file", "data");
  WriteAll(inside.path() / "plain", "a file, no folder");
  WriteAll(outside.path() / "file", "outside");
  std::error_code error;
  fs::create_symlink(outside.path() / "file", inside.path() / "sub" / "link", error);
  fs::create_directory_symlink(outside.path(), inside.path() / "folder-link", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

  FolderHandle folder;
  ASSERT_EQ(folder.Open(*BytesFromPath(inside.path())), HandleStatus::Opened);
  struct Case {
    const char* folder;
    const char* name;
    HandleStatus opened;
    EntryType found;
    std::optional<Bytes> data;
  };
  const Case cases[] = {
      {"sub", "file", HandleStatus::Opened, EntryType::Regular, "data"},
      {"sub", "link", HandleStatus::Opened, EntryType::Link, std::nullopt},
      {"sub", "folder", HandleStatus::Opened, EntryType::Folder, std::nullopt},
      {"sub", "missing", HandleStatus::Opened, EntryType::Missing, std::nullopt},
      {"folder-link", "file", HandleStatus::NotFolder, EntryType::Missing, std::nullopt},
      {"plain", "file", HandleStatus::NotFolder, EntryType::Missing, std::nullopt},
      {"missing", "file", HandleStatus::Missing, EntryType::Missing, std::nullopt},
  };
  for (const Case& c : cases) {
    HandleStatus opened = HandleStatus::Failed;
    EntryType found = EntryType::Unknown;
    EXPECT_EQ(folder.ReadFileIn(c.folder, c.name, 100, opened, found), c.data)
        << c.folder << "/" << c.name;
    EXPECT_EQ(opened, c.opened) << c.folder << "/" << c.name;
    EXPECT_EQ(found, c.found) << c.folder << "/" << c.name;
  }
  HandleStatus opened = HandleStatus::Failed;
  EntryType found = EntryType::Unknown;
  EXPECT_EQ(folder.ReadFileIn("sub", "file", 3, opened, found), std::nullopt);  // over the limit
  EXPECT_EQ(found, EntryType::Regular);
}

// A second name is given only to a file that has no other yet: one with two names is shared with
// something that could still change it.
TEST(FolderHandle, ASecondNameOnlyForAFileWithOne) {
  test::TempDir inside, outside;
  WriteAll(outside.path() / "single", "one name");
  FolderHandle folder;
  ASSERT_EQ(folder.Open(*BytesFromPath(inside.path())), HandleStatus::Opened);
  const Bytes single = *BytesFromPath(outside.path() / "single");
  if (!folder.LinkHere(single, "kept")) GTEST_SKIP() << "no hard links here";
  EXPECT_EQ(folder.StatusOf("kept").stamp.identity, EntryStatusOf(single).stamp.identity);
  EXPECT_EQ(folder.StatusOf("kept").links, 2u);
  EXPECT_FALSE(folder.LinkHere(single, "again"));  // it has two names now
  EXPECT_EQ(folder.StatusOf("again").type, EntryType::Missing);
}

}  // namespace
}  // namespace orvane
