#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/folder_snapshot.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kCompleted = "処理が終わりました。\n";
const std::string kNotZarn = "ZARNデータではありません。\n";
const std::string kFirstStart =
    "ダウンロード、誠にありがとうございます。\nm(..)m\nまず最初にヘルプをお読みになって下さい。\n"
    "それから、各環境を設定して、その後にデータの\n取り込みを行って下さい。\n";

using orvane::test::Files;
using orvane::test::ReadAll;
using orvane::test::WriteAll;

void ExpectSameFiles(const fs::path& actual, const fs::path& expected) {
  const auto a = Files(actual);
  const auto e = Files(expected);
  std::vector<std::string> aNames, eNames;
  for (const auto& [name, data] : a) aNames.push_back(name);
  for (const auto& [name, data] : e) eNames.push_back(name);
  ASSERT_EQ(aNames, eNames);
  for (const auto& [name, data] : e) EXPECT_TRUE(a.at(name) == data) << name << " differs";
}

struct Outcome {
  int status;
  std::string out, err;
};

// A temporary working folder holding a copy of the samples and an empty VORTAN data folder.
class CliTest : public testing::Test {
 protected:
  CliTest() {
    fs::create_directories(work_ / "vortan" / "MDATA");
    fs::create_directories(work_ / "vortan" / "HDATA");
    fs::copy(ORVANE_SAMPLES, work_ / "samples", fs::copy_options::recursive);
  }
  // Runs orvane-cli in the working folder.
  Outcome Run(std::vector<std::string> args) const {
    args.insert(args.begin(), ORVANE_CLI);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = work_ / ".out", err = work_ / ".err";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(work_.c_str()) != 0) _exit(127);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    fs::remove(out);
    fs::remove(err);
    return outcome;
  }

  // What `samples/*` expands to, in the shell's order.
  std::vector<std::string> SampleGlob() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work_ / "samples")) {
      names.push_back("samples/" + e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path Expected(const std::string& run) const {
    return fs::path(ORVANE_TEST_DATA) / "sample-run" / run;
  }

  orvane::test::TempDir temp_;
  const fs::path& work_ = temp_.path();
};

TEST_F(CliTest, EachCommandOnItsSampleWritesExactlyItsFiles) {
  const std::pair<std::string, std::string> runs[] = {
      {"odds", "OZ061217.lzh"},     {"horse", "KYA061217.txt"},  {"info", "JO061217.txt"},
      {"results", "SEA061217.txt"}, {"prerace", "TY061217.txt"},
  };
  for (const auto& [command, file] : runs) {
    SCOPED_TRACE(command);
    fs::remove_all(work_ / "vortan");
    fs::create_directories(work_ / "vortan" / "MDATA");
    fs::create_directories(work_ / "vortan" / "HDATA");
    const Outcome o =
        Run({"--ini", "samples/Orvane.ini", "--host", "vortan", command, "samples/" + file});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, kCompleted);
    EXPECT_EQ(o.err, "");
    ExpectSameFiles(work_ / "vortan", Expected(command));
  }
  // Nothing is left beside the archive; the samples are as they were.
  ExpectSameFiles(work_ / "samples", ORVANE_SAMPLES);
}

TEST_F(CliTest, AutoOnAllSamplesRunsEveryImporterAndRefusesTheOtherFiles) {
  std::vector<std::string> args = {"--ini", "samples/Orvane.ini", "--host", "vortan/", "auto"};
  const auto glob = SampleGlob();
  args.insert(args.end(), glob.begin(), glob.end());
  const Outcome o = Run(args);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, kCompleted + kCompleted + kCompleted + kCompleted + kCompleted);
  EXPECT_EQ(o.err, kNotZarn + kNotZarn);  // Orvane.ini and README.md
  ExpectSameFiles(work_ / "vortan", Expected("all"));
  ExpectSameFiles(work_ / "samples", ORVANE_SAMPLES);
}

TEST_F(CliTest, AFileOfAnotherKindIsRefusedAndNothingIsWritten) {
  const Outcome o =
      Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "odds", "samples/KYA061217.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "オッズデータではありません。\n");
  EXPECT_TRUE(Files(work_ / "vortan").empty());
  EXPECT_TRUE(fs::exists(work_ / "samples" / "KYA061217.txt"));
}

TEST_F(CliTest, AnErrorKeepsEarlierMeetingsAndTheStatusIsTheHighestOfAllFiles) {
  // The horse data of the second meeting carries a running style that is not a number.
  std::string data = ReadAll(work_ / "samples" / "KYA061217.txt");
  const std::size_t second = data.find("\r\n09065611");
  ASSERT_NE(second, std::string::npos);
  data[second + 2 + 89] = 'A';
  WriteAll(work_ / "KYA061224.txt", data);

  const Outcome o = Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "auto", "KYA061224.txt",
                         "samples/README.md", "samples/OZ061217.lzh"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, kCompleted);
  EXPECT_EQ(o.err, "'A' は数値ではありません\n" + kNotZarn);
  const auto written = Files(work_ / "vortan" / "MDATA");
  const auto horse = Files(Expected("horse") / "MDATA");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_TRUE(written.at("MD065中.DAT") == horse.at("MD065中.DAT"));
  EXPECT_TRUE(written.at("MS065中.DAT") == horse.at("MS065中.DAT"));
  ExpectSameFiles(work_ / "vortan" / "HDATA", Expected("odds") / "HDATA");
}

TEST_F(CliTest, FirstStartUsesTheStartFolderAndNeverWritesTheSettingsFile) {
  fs::create_directory(work_ / "HDATA");
  const Outcome o = Run({"odds", "samples/OZ061217.lzh"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, kFirstStart);
  EXPECT_EQ(o.out, kCompleted);
  ExpectSameFiles(work_ / "HDATA", Expected("odds") / "HDATA");
  EXPECT_FALSE(fs::exists(work_ / "Orvane.ini"));
}

TEST_F(CliTest, SettingsFiles) {
  std::string ini = ReadAll(work_ / "samples" / "Orvane.ini");
  WriteAll(work_ / "old.ini", "0.29" + ini.substr(4));
  std::string shortIni = ini;
  for (int line = 0; line < 100; ++line)
    shortIni.erase(shortIni.rfind("\r\n", shortIni.size() - 3) + 2);
  WriteAll(work_ / "short.ini", shortIni);

  const Outcome old =
      Run({"--ini", "old.ini", "--host", "vortan", "prerace", "samples/TY061217.txt"});
  EXPECT_EQ(old.status, 0);
  EXPECT_EQ(old.err.substr(0, old.err.find('\n')), "今回のバージョンは旧バージョンとは");
  EXPECT_EQ(old.out, kCompleted);

  // A damaged file stops everything before the first FILE.
  fs::remove_all(work_ / "vortan" / "MDATA");
  fs::create_directory(work_ / "vortan" / "MDATA");
  const Outcome damaged =
      Run({"--ini", "short.ini", "--host", "vortan", "prerace", "samples/TY061217.txt"});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_EQ(damaged.err, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (455)\n");
  EXPECT_EQ(damaged.out, "");
  EXPECT_TRUE(Files(work_ / "vortan").empty());
  EXPECT_EQ(ReadAll(work_ / "old.ini"), "0.29" + ini.substr(4));
}

TEST_F(CliTest, HostFolderGetsExactlyOneTrailingSeparator) {
  fs::create_directory(work_ / "nohdata");
  for (const std::string host : {"nohdata", "nohdata/"}) {
    const Outcome o =
        Run({"--ini", "samples/Orvane.ini", "--host", host, "odds", "samples/OZ061217.lzh"});
    EXPECT_EQ(o.status, 2) << host;
    EXPECT_EQ(o.err, "ﾌｧｲﾙ nohdata/HDATA/OD061217.CSV を作成できません\n") << host;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(CliTest, UsageHelpAndVersion) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"odds"},
                                               {"copy", "samples/OZ061217.lzh"},
                                               {"--ini"},
                                               {"--host", "vortan"},
                                               {"--bogus", "odds", "samples/OZ061217.lzh"}}) {
    const Outcome o = Run(args);
    EXPECT_EQ(o.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(o.err.substr(0, 10), "使い方:") << testing::PrintToString(args);
    EXPECT_EQ(o.out, "");
  }
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("使い方: orvane-cli [--ini FILE] [--host DIR] COMMAND FILE..."),
            std::string::npos);
  EXPECT_NE(help.out.find("Usage: orvane-cli [--ini FILE] [--host DIR] COMMAND FILE..."),
            std::string::npos);
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "0.30\n");
}

TEST_F(CliTest, ANameWithoutAShiftJisFormIsAnErrorOfItsOwn) {
  fs::copy_file(work_ / "samples" / "TY061217.txt", work_ / "TY061217\u00e9\u0101.txt");
  const Outcome o = Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "prerace",
                         "TY061217\u00e9\u0101.txt", "samples/TY061217.txt"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "'" + (work_ / "TY061217\u00e9\u0101.txt").string() +
                       "' はシフトJISで表せない名前です。\n");
  EXPECT_EQ(o.out, kCompleted);
}

}  // namespace
