// POSIX permission bits of the files the program writes (Windows has none; its read-only
// attribute is tested with the other line-file tests), the limit of open files, and a new file
// that another program swaps before its flush (Windows holds it open, shared with nobody).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/error.h"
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

// The new file is made with the old one's permission bits less the umask, and given what that
// left out: a mode, owner or group it has already is not set again, one it lacks always is. Root
// gives it the old owner and group, its own or another's.
TEST(LineFiles, AReplacedFileKeepsItsModeAndOwnerWhateverTheUmask) {
  struct Case {
    mode_t umask;
    mode_t mode;
    uid_t owner;  // as root only: the old file's owner and group
    gid_t group;
  };
  const Case cases[] = {
      {022, 0600, 0, 0},       {077, 0664, 0, 0},     {022, 02644, 0, 0},
      {0, 0640, 65534, 65534}, {022, 0644, 0, 65534}, {027, 0666, 65534, 0},
  };
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.umask << " " << c.mode << std::dec << " "
                                    << c.owner << ":" << c.group);
    test::TempDir dir;
    const Bytes path = dir.folder() + "a.dat";
    WriteLines(path, {"1"});
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (root) {
      ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const mode_t mask = ::umask(c.umask);
    WriteLines(path, {"2"});
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before.st_ino);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_gid, before.st_gid);
    if (root) {
      EXPECT_EQ(st.st_uid, c.owner);
    }
  }
}

// A replaced file keeps its extended attributes: the user's own, and a POSIX ACL (the binary form
// of system.posix_acl_access, version 2: the owner rw-, user 4321 r--, the group r--, the mask
// r--, others ---), which the file system may refuse, and the test then skips.
TEST(LineFiles, AReplacedFileKeepsItsExtendedAttributes) {
  const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &tag, 2);
    std::memcpy(bytes.data() + 2, &perm, 2);
    std::memcpy(bytes.data() + 4, &id, 4);
    return bytes;
  };
  constexpr std::uint32_t kNoId = 0xFFFFFFFF;
  const std::string acl = std::string("\x02\0\0\0", 4) + entry(0x01, 6, kNoId) +
                          entry(0x02, 4, 4321) + entry(0x04, 4, kNoId) + entry(0x10, 4, kNoId) +
                          entry(0x20, 0, kNoId);
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"user.orvane.note", "kept across the replace"},
      {"system.posix_acl_access", acl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const Bytes path = dir.folder() + "a.DAT";
    WriteLines(path, {"1"});
    if (::setxattr(path.c_str(), c.name, c.value.data(), c.value.size(), 0) != 0) {
      std::printf("skipped %s: %s\n", c.name, std::strerror(errno));
      continue;
    }
    WriteLines(path, {"2"});
    std::string value(c.value.size() + 16, '\0');
    const ssize_t n = ::getxattr(path.c_str(), c.name, value.data(), value.size());
    ASSERT_GE(n, 0) << std::strerror(errno);
    value.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(test::ReadAll(dir.path() / "a.DAT"), "2\r\n");
  }
}

// A program the process starts (a browser for the help page) inherits none of its descriptors: not
// of a temporary file being written, nor of a file being read, nor of a folder's lock.
TEST(LineFiles, NoDescriptorReachesAProgramStarted) {
  test::TempDir dir;
  const Bytes path = dir.folder() + "a.DAT";
  test::WriteAll(dir.path() / "a.DAT", "old");
  ReplacementFile replacement;
  ASSERT_TRUE(replacement.Create(path, StatusOf(path)));
  ReadOnlyFile read;
  ASSERT_EQ(read.Open(path), OpenStatus::Opened);
  FolderLock lock;
  ASSERT_EQ(lock.Take(dir.folder(), std::chrono::milliseconds(0)), LockStatus::Taken);
  std::string listing;
  FILE* child = ::popen("ls -l /proc/self/fd/", "r");
  ASSERT_NE(child, nullptr);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
    listing.append(buffer, n);
  ::pclose(child);
  ASSERT_NE(listing.find("/proc/"), std::string::npos) << listing;  // its own listing, at least
  EXPECT_EQ(listing.find(dir.path().string()), std::string::npos) << listing;
}

// A commit writes far more files than a process may have open (a year of races: over a thousand
// comment files); the batch holds none of them open while it waits to flush them all.
TEST(LineFiles, ABatchOfMoreFilesThanMayBeOpenIsWrittenWhole) {
  test::TempDir dir;
  struct Limit {
    Limit() {
      ::getrlimit(RLIMIT_NOFILE, &saved);
      rlimit lowered = saved;
      lowered.rlim_cur = 64;
      ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~Limit() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    rlimit saved{};
  };
  std::deque<ReplacementFile> files;
  ReplacementBatch batch;
  {
    const Limit limit;
    for (int i = 0; i < 200; ++i) {
      const Bytes path = dir.folder() + std::to_string(i) + ".DAT";
      batch.Add(files.emplace_back(), TargetOfWrite(path), "file " + std::to_string(i), path);
    }
    batch.Finish();
  }
  EXPECT_EQ(batch.Done(), files.size());
  for (ReplacementFile& file : files) ASSERT_TRUE(file.ReplaceWithRename());
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(test::ReadAll(dir.path() / (std::to_string(i) + ".DAT")),
              "file " + std::to_string(i));
  }
}

// Between its write and its flush a new file is known by its name only (the first files of a
// batch held open meanwhile, the later ones opened again by their names); when another file has
// been put under that name meanwhile, that one is neither flushed nor renamed into place, and the
// files before it in the batch are still ready.
TEST(LineFiles, ANewFileSwappedBeforeItsFlushIsRefused) {
  for (const std::size_t swapped : {std::size_t{1}, std::size_t{18}}) {
    SCOPED_TRACE(swapped);
    test::TempDir dir;
    std::deque<ReplacementFile> files;
    ReplacementBatch batch;
    std::vector<Bytes> paths;
    for (int i = 0; i < 20; ++i) {
      const Bytes name = std::to_string(i) + ".DAT";
      paths.push_back(dir.folder() + name);
      batch.Add(files.emplace_back(), TargetOfWrite(paths.back()), name, paths.back());
    }
    test::WriteAll(dir.path() / "other", "another program's");
    ASSERT_EQ(::rename((dir.path() / "other").c_str(), files[swapped].TempPath().c_str()), 0);
    try {
      batch.Finish();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), CannotCreateError(paths[swapped]).Text());
    }
    EXPECT_EQ(batch.Done(), swapped);
    EXPECT_TRUE(files[0].ReplaceWithRename());
    EXPECT_EQ(test::ReadAll(dir.path() / "0.DAT"), "0.DAT");
  }
}

}  // namespace
}  // namespace orvane
