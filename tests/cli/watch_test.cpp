// orvane-cli watch in the process, with the wait between two looks at the folder replaced by a
// step of the test: a file arrives in parts, as a download writes it, and is imported once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using orvane::test::ReadAll;
using orvane::test::TempDir;
using orvane::test::WriteAll;

struct Watched {
  int status;
  std::string out, err;
  int looks;
};

// Watches zarn with the samples' settings; step(n) runs after the n-th look (from 1), and the
// watch ends after the last step.
Watched Watch(const TempDir& dir, const std::vector<std::function<void()>>& steps) {
  const std::string ini = (fs::path(ORVANE_SAMPLES) / "Orvane.ini").string();
  const std::string host = (dir.path() / "vortan").string();
  const std::string zarn = (dir.path() / "zarn").string();
  const std::vector<const char*> args = {"--ini",      ini.c_str(), "--host",
                                         host.c_str(), "watch",     zarn.c_str()};
  orvane::cli::Invocation invocation = orvane::cli::ParseArguments(args);
  EXPECT_EQ(invocation.action, orvane::cli::Invocation::Action::Watch);
  int looks = 0;
  invocation.pause = [&] { steps[static_cast<std::size_t>(looks++)](); };
  invocation.stopRequested = [&] { return looks == static_cast<int>(steps.size()); };
  std::ostringstream out, err;
  const int status = orvane::cli::Run(invocation, out, err);
  return {status, out.str(), err.str(), looks};
}

class WatchTest : public testing::Test {
 protected:
  WatchTest() {
    for (const char* folder : {"zarn", "vortan/MDATA", "vortan/HDATA"})
      fs::create_directories(dir_.path() / folder);
  }
  std::string Sample(const char* name) const { return ReadAll(fs::path(ORVANE_SAMPLES) / name); }
  fs::path Zarn(const char* name) const { return dir_.path() / "zarn" / name; }
  std::string Line(const char* name, const std::string& message) const {
    return Zarn(name).string() + ": " + message + "\n";
  }

  TempDir dir_;
};

TEST_F(WatchTest, AFileThatGrowsIsImportedOnceItHasStoppedGrowing) {
  const std::string data = Sample("TY061217.txt");
  const std::size_t half = data.size() / 2;
  const auto md = dir_.path() / "vortan" / "MDATA";
  const Watched w = Watch(dir_, {
                                    [&] { WriteAll(Zarn("TY061217.txt"), data.substr(0, half)); },
                                    [&] { WriteAll(Zarn("TY061217.txt"), data); },
                                    [&] { EXPECT_TRUE(fs::is_empty(md)) << "imported too early"; },
                                    [] {},
                                    [] {},
                                });
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.err, "");
  const std::string watching =
      (dir_.path() / "zarn").string() +
      " に届くファイルを取り込みます。終わるには Ctrl+C を押して下さい。\n";
  EXPECT_EQ(w.out, watching + Line("TY061217.txt", "処理が終わりました。"));
  EXPECT_EQ(ReadAll(md / "MD065中.DAT"), ReadAll(fs::path(ORVANE_TEST_DATA) / "sample-run" /
                                                 "prerace" / "MDATA" / "MD065中.DAT"));
}

// The files there at the start are looked at too: what was imported before is passed over, and a
// file of another kind or that is not ZARN data is left alone.
TEST_F(WatchTest, TheFolderIsScannedAtTheStartAndEachFileGetsOneLine) {
  WriteAll(Zarn("TY061217.txt"), Sample("TY061217.txt"));
  WriteAll(Zarn("README.md"), Sample("README.md"));
  ASSERT_EQ(Watch(dir_, {[] {}, [] {}}).status, 0);
  const Watched w =
      Watch(dir_, {[&] { WriteAll(Zarn("OZ061217.LZH"), Sample("OZ061217.lzh")); }, [] {}, [] {}});
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.err, "");
  const std::string out = w.out.substr(w.out.find('\n') + 1);
  EXPECT_TRUE(out.starts_with(Zarn("TY061217.txt").string() + ": 取り込み済みです (")) << out;
  EXPECT_TRUE(out.ends_with(Line("OZ061217.LZH", "処理が終わりました。"))) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

}  // namespace
