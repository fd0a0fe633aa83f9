// orvane-cli watch as a process: it runs until SIGINT or SIGTERM, then ends as a run that
// completed, between two files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orvane::test::ReadAll;
using orvane::test::TempDir;

TEST(WatchProcess, ASignalEndsTheWatchAfterTheFilesThatArrived) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    for (const char* folder : {"zarn", "vortan/MDATA", "vortan/HDATA"})
      fs::create_directories(dir.path() / folder);
    const fs::path out = dir.path() / "out.txt";
    std::vector<std::string> args = {ORVANE_CLI,
                                     "--ini",
                                     std::string(ORVANE_SAMPLES) + "/Orvane.ini",
                                     "--host",
                                     (dir.path() / "vortan").string(),
                                     "watch",
                                     (dir.path() / "zarn").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    fs::copy_file(fs::path(ORVANE_SAMPLES) / "TY061217.txt", dir.path() / "zarn" / "TY061217.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadAll(out).find("処理が終わりました。") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string lines = ReadAll(out);
    EXPECT_NE(lines.find("TY061217.txt: 処理が終わりました。\n"), std::string::npos) << lines;
    EXPECT_TRUE(fs::exists(dir.path() / "vortan" / "MDATA" / "MD065中.DAT"));
  }
}

}  // namespace
