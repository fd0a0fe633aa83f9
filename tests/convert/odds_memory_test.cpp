// The odds converter's peak memory on an input of about 20 MB, whose output is five times larger:
// the run, history and all, grows the process by at most twice the input and 20 MB, which only a
// file written as its lines are made keeps to. The run is measured in a child process (this
// program again, running only the test below), so that its peak is not that of making the input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/generator.h"
#include "convert/command.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/lines.h"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

constexpr char kFolderVariable[] = "ORVANE_ODDS_MEMORY_FOLDER";

// The process's peak resident memory so far, in bytes (VmHWM of /proc/self/status).
long long PeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

// The child's part: converts the input in the folder and prints how far the peak grew.
TEST(OddsMemory, Child) {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) GTEST_SKIP() << "only run by OddsMemory.PeakStaysWithinTwiceTheInput";
  const Bytes host = Bytes(folder) + kPathSeparator;
  Settings settings;
  SetDefaultSettings(settings, host);
  settings.hostFolder = host;
  const long long before = PeakMemory();
  const CommandResult result =
      RunCommand(InputKind::Odds, host + bench::InputFileName(InputKind::Odds), settings, {});
  ASSERT_EQ(result.outcome, CommandOutcome::Completed);
  std::printf("grown %lld\n", PeakMemory() - before);
}

TEST(OddsMemory, PeakStaysWithinTwiceTheInput) {
  const test::TempDir dir;
  fs::create_directories(dir.path() / "HDATA");
  const fs::path input = dir.path() / PathFromBytes(bench::InputFileName(InputKind::Odds));
  bench::Shape shape;
  shape.records = 350000;
  WriteLines(input.string(), bench::GenerateRecords(InputKind::Odds, shape));
  const long long inputBytes = static_cast<long long>(fs::file_size(input));
  ASSERT_GT(inputBytes, 15LL << 20);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kFolderVariable) + "='" + dir.path().string() +
                              "' ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0 '" + self +
                              "' --gtest_filter=OddsMemory.Child";
  FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  for (char buffer[256]; std::fgets(buffer, sizeof buffer, child);) output += buffer;
  ASSERT_EQ(::pclose(child), 0) << output;
  const auto at = output.find("grown ");
  ASSERT_NE(at, std::string::npos) << output;
  const long long grown = std::stoll(output.substr(at + 6));
  // The odds file written, the one file in HDATA.
  long long outputBytes = 0;
  for (const auto& entry : fs::directory_iterator(dir.path() / "HDATA"))
    outputBytes += static_cast<long long>(entry.file_size());
  EXPECT_GT(outputBytes, 4 * inputBytes);
  EXPECT_LE(grown, 2 * inputBytes + (20LL << 20)) << "input " << inputBytes;
}

}  // namespace
