// The import history between users: a history folder another user made that this one cannot
// search or write in, and root running in a user's data folder. The other user is nobody (65534),
// taken on by a child process when the test runs as root; a child that does not end in time fails
// the test, so that a hang shows as one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/history.h"
#include "support/folder_snapshot.h"
#include "support/temp_dir.h"
#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/messages.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

constexpr uid_t kNobody = 65534;

// Runs check in a child process, as nobody when this process is root, and gives its exit status
// (-1 when it had to be killed after a few seconds).
int AsAnotherUser(const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(5);
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
    bool passed = false;
    try {
      passed = check();
    } catch (...) {
    }
    ::_exit(passed ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The error text that body throws, or "" when it throws none.
Bytes ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Error& e) {
    return e.Text();
  }
  return {};
}

class HistoryOwner : public testing::Test {
 protected:
  HistoryOwner() {
    fs::create_directories(folder_.path() / "MDATA");
    WriteAll(folder_.path() / "MDATA" / "A.DAT", "old a\r\n");
    fs::permissions(folder_.path(), fs::perms::all);
    fs::permissions(folder_.path() / "MDATA", fs::perms::all);
    fs::permissions(folder_.path() / "MDATA" / "A.DAT", fs::perms::all);
  }

  std::vector<ReplacedFile> Replacing(const std::string& after) const {
    ReplacedFile file;
    file.named = host_ + "MDATA" + kPathSeparator + "A.DAT";
    file.path = file.named;
    file.existed = true;
    file.beforeChecksum = ContentChecksum(ReadAll(folder_.path() / "MDATA" / "A.DAT"));
    file.afterChecksum = ContentChecksum(after);
    return {file};
  }

  test::TempDir folder_;
  const Bytes host_ = *BytesFromPath(folder_.path()) + kPathSeparator;
  const Bytes history_ = host_ + "OrvaneBackup" + kPathSeparator;
};

// A history folder that this user may not search (another user made it with umask 077), or may
// search but not write in: the import stops at once naming the folder it could not use, and
// undo says the history cannot be read rather than that there is nothing to undo.
TEST_F(HistoryOwner, AHistoryFolderThisUserCannotUseStopsWithItsName) {
  const fs::path history = folder_.path() / "OrvaneBackup";
  fs::create_directories(history / "20260101-000000-1");
  struct Case {
    fs::perms mode;
    bool searchable;
  };
  using enum fs::perms;
  // Root's child runs as nobody, for whom the folder is another user's; others test their own
  // folder with the owner's bits alone.
  const std::vector<Case> cases =
      ::geteuid() == 0 ? std::vector<Case>{{none, false},
                                           {owner_all, false},
                                           {owner_all | others_read | others_exec, true}}
                       : std::vector<Case>{{none, false}, {owner_read | owner_exec, true}};
  const Bytes marked = msg::Format(msg::CannotCreate(), history_ + "|");
  const Bytes cannotCreateIn = marked.substr(0, marked.find('|'));
  for (const Case& c : cases) {
    fs::permissions(history, c.mode);
    const int status = AsAnotherUser([&] {
      const Bytes keep = ErrorOf([&] { KeepInHistory(host_, "TY.txt", Replacing("new a\r\n")); });
      if (!c.searchable) {
        return keep == msg::Format(msg::CannotCreate(), history_) &&
               ErrorOf([&] { ReadHistory(host_); }) == msg::Format(msg::CannotOpen(), history_) &&
               ErrorOf([&] { UndoLastImport(host_, false); }) ==
                   msg::Format(msg::CannotOpen(), history_);
      }
      // Searchable, not writable: the new import's folder is named.
      return keep.starts_with(cannotCreateIn) && keep.size() > marked.size();
    });
    EXPECT_EQ(status, 0) << static_cast<int>(c.mode);
  }
  fs::permissions(history, fs::perms::owner_all);
  EXPECT_EQ(ReadAll(folder_.path() / "MDATA" / "A.DAT"), "old a\r\n");
}

// Root importing into a user's data folder leaves the history to the folder's owner, so that the
// user's next import can add to it.
TEST_F(HistoryOwner, RootMakesTheHistoryTheDataFolderOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  for (const fs::path& path :
       {folder_.path(), folder_.path() / "MDATA", folder_.path() / "MDATA" / "A.DAT"}) {
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }
  KeepInHistory(host_, "TY.txt", Replacing("new a\r\n"));
  const HistoryEntry entry = ReadHistory(host_).at(0);
  const fs::path import = folder_.path() / "OrvaneBackup" / PathFromBytes(entry.name);
  for (const fs::path& path : {folder_.path() / "OrvaneBackup", import, import / "MDATA",
                               import / "Orvane.history", import / "MDATA" / "A.DAT"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, kNobody) << path;
    EXPECT_EQ(st.st_gid, kNobody) << path;
  }
  EXPECT_EQ(AsAnotherUser([&] {
              KeepInHistory(host_, "TY.txt", Replacing("newer a\r\n"));
              return ReadHistory(host_).size() == 2;
            }),
            0);
}

// A link in a user's data folder that root's import wrote through (its owner then the target's)
// and that the user has since made their own, leading to the same root-owned file: root's undo
// neither writes nor removes that file, as an import would not follow the link now either.
TEST_F(HistoryOwner, RootsUndoDoesNotFollowALinkNowAnotherOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  test::TempDir outside;
  const fs::path victim = outside.path() / "victim.txt";
  const fs::path link = folder_.path() / "MDATA" / "L.DAT";
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed);
    fs::remove_all(folder_.path() / "OrvaneBackup");
    fs::remove(victim);
    fs::remove(link);
    if (existed) WriteAll(victim, "root's own\r\n");
    fs::create_symlink(victim, link);
    ReplacedFile file;
    file.named = host_ + "MDATA" + kPathSeparator + "L.DAT";
    file.path = *BytesFromPath(victim);
    file.existed = existed;
    if (existed) file.beforeChecksum = ContentChecksum(ReadAll(victim));
    file.afterChecksum = ContentChecksum("written\r\n");
    KeepInHistory(host_, "TY.txt", {file});
    WriteAll(victim, "written\r\n");
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);

    const UndoReport plan = PlanUndo(host_);
    EXPECT_EQ(plan.outcome, UndoReport::Outcome::ChangedSince);
    EXPECT_EQ(plan.changed, std::vector<Bytes>{file.path});
    EXPECT_EQ(UndoLastImport(host_, false).outcome, UndoReport::Outcome::ChangedSince);
    EXPECT_EQ(ErrorOf([&] { UndoLastImport(host_, true); }),
              msg::Format(msg::UndoThroughLink(), file.path));
    EXPECT_EQ(ReadAll(victim), "written\r\n");
  }
}

}  // namespace
}  // namespace orvane
