// orvane-cli undo in the process, with the stop and the phases that the program's entry takes
// from its signals given by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/folder_snapshot.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using orvane::Bytes;
using orvane::RunPhase;
using orvane::test::Files;
using orvane::test::TempDir;

struct Outcome {
  int status;
  std::string out, err;
};

class UndoTest : public testing::Test {
 protected:
  UndoTest() {
    for (const char* folder : {"vortan/MDATA", "vortan/HDATA"})
      fs::create_directories(dir_.path() / folder);
  }

  // orvane-cli with the samples' settings on the test's data folder; stop is asked as the signals
  // are, and phases gets every phase entered.
  Outcome Run(std::vector<std::string> args, bool stop = false,
              std::vector<RunPhase>* phases = nullptr) {
    const std::vector<std::string> settings = {
        "--ini", (fs::path(ORVANE_SAMPLES) / "Orvane.ini").string(), "--host", Host().string()};
    args.insert(args.begin(), settings.begin(), settings.end());
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    orvane::cli::Invocation invocation = orvane::cli::ParseArguments(argv);
    invocation.cancelRequested = [stop] { return stop; };
    if (phases)
      invocation.phaseChanged = [phases](RunPhase phase, const Bytes&) {
        phases->push_back(phase);
      };
    std::ostringstream out, err;
    const int status = orvane::cli::Run(invocation, out, err);
    return {status, out.str(), err.str()};
  }
  fs::path Host() const { return dir_.path() / "vortan"; }

  TempDir dir_;
};

TEST_F(UndoTest, AStopAskedBeforeTheFirstFileIsPutBackTouchesNothingAndTheUndoRunsLater) {
  const std::string sample = (fs::path(ORVANE_SAMPLES) / "TY061217.txt").string();
  ASSERT_EQ(Run({"-q", "prerace", sample}).status, 0);
  const auto imported = Files(Host() / "MDATA");
  ASSERT_FALSE(imported.empty());

  std::vector<RunPhase> phases;
  Outcome o = Run({"undo"}, /*stop=*/true, &phases);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "orvane-cli: 処理を中止しました。ファイルは何も変更していません。\n");
  EXPECT_TRUE(phases.empty());
  EXPECT_EQ(Files(Host() / "MDATA"), imported);

  // The import is still the one to take back, and its phases are told as it goes.
  o = Run({"undo"}, /*stop=*/false, &phases);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_FALSE(phases.empty());
  EXPECT_EQ(phases.size(), imported.size());
  for (const RunPhase phase : phases) EXPECT_EQ(phase, RunPhase::Undoing);
  EXPECT_TRUE(Files(Host() / "MDATA").empty());
}

}  // namespace
