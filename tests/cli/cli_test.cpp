#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/folder_snapshot.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kFirstStart =
    "ダウンロード、誠にありがとうございます。\nm(..)m\nまず最初にヘルプをお読みになって下さい。\n"
    "それから、各環境を設定して、その後にデータの\n取り込みを行って下さい。\n";
const std::string kTryHelp = "Try 'orvane-cli --help' for more information.\n";

// The completion line of a FILE, and the line of a refusal or error about it.
std::string Completed(const std::string& file) { return file + ": 処理が終わりました。\n"; }
std::string About(const std::string& file, const std::string& message) {
  return "orvane-cli: " + file + ": " + message + "\n";
}
std::string NotZarn(const std::string& file) { return About(file, "ZARNデータではありません。"); }

// The folder separator in the program's messages: the system's own.
const std::string kSeparator(1, static_cast<char>(fs::path::preferred_separator));

using orvane::test::ReadAll;
using orvane::test::Snapshot;
using orvane::test::WriteAll;

// The data files under a folder: the runs keep their import history beside them.
Snapshot Files(const fs::path& folder) { return orvane::test::DataFiles(folder); }

// Copies every file under from to the same place under to, over what is there. (mingw-w64's
// fs::copy refuses to copy a folder into one that exists.)
void CopyTree(const fs::path& from, const fs::path& to) {
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(e.path(), from);
    if (e.is_directory()) {
      fs::create_directories(target);
    } else {
      fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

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
    // The command line's own texts in English, whatever the machine's locale (a test may set
    // another); the program's own are Japanese in any.
    orvane::test::SetEnvironment("LC_ALL", "C");
    // The lines compared here are the Linux build's bytes; what the Windows build writes in the
    // console's code page is tested through cmd (windows_cmd_test.sh).
    orvane::test::SetEnvironment("ORVANE_OUTPUT_ENCODING", "utf-8");
    EmptyVortanFolder();
    fs::copy(ORVANE_SAMPLES, work_ / "samples", fs::copy_options::recursive);
  }
  // The history and the ledger go too, unless kept.
  void EmptyVortanFolder(bool keepHistory = false) const {
    for (const char* part : {"MDATA", "HDATA"}) fs::remove_all(work_ / "vortan" / part);
    if (!keepHistory) fs::remove_all(work_ / "vortan");
    fs::create_directories(work_ / "vortan" / "MDATA");
    fs::create_directories(work_ / "vortan" / "HDATA");
  }
  // Runs orvane-cli in the working folder; its standard output goes to stdoutPath.
  Outcome Run(const std::vector<std::string>& args, const fs::path& stdoutPath = {}) const {
    const auto result = orvane::test::RunProgram(ORVANE_CLI, args, work_, stdoutPath);
    return {result.status, result.out, result.err};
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
    EmptyVortanFolder();
    const Outcome o =
        Run({"--ini", "samples/Orvane.ini", "--host", "vortan", command, "samples/" + file});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, Completed("samples/" + file));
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
  std::string out;
  for (const auto& file : glob) {
    if (!file.ends_with(".ini") && !file.ends_with(".md")) out += Completed(file);
  }
  EXPECT_EQ(o.out, out);
  EXPECT_EQ(o.err, NotZarn("samples/Orvane.ini") + NotZarn("samples/README.md"));
  ExpectSameFiles(work_ / "vortan", Expected("all"));
  ExpectSameFiles(work_ / "samples", ORVANE_SAMPLES);
}

// 競馬表 ends in the CP932 bytes 0x95 0x5C: the second is the Windows folder separator, but here
// it is part of the character. The run writes the same files as into an ASCII folder.
TEST_F(CliTest, AJapaneseDataFolderEndingInTheByte5CGetsTheSameFiles) {
  const fs::path host = work_ / u8"競馬表";
  fs::create_directories(host / "MDATA");
  fs::create_directories(host / "HDATA");
  std::vector<std::string> args = {"--ini", "samples/Orvane.ini", "--host", "競馬表", "auto"};
  for (const char* file :
       {"JO061217.txt", "KYA061217.txt", "OZ061217.lzh", "SEA061217.txt", "TY061217.txt"}) {
    args.push_back(std::string("samples/") + file);
  }
  const Outcome o = Run(args);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  ExpectSameFiles(host, Expected("all"));
}

TEST_F(CliTest, AFileOfAnotherKindIsRefusedAndNothingIsWritten) {
  const Outcome o =
      Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "odds", "samples/KYA061217.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, About("samples/KYA061217.txt", "オッズデータではありません。"));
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
  EXPECT_EQ(o.out, Completed("samples/OZ061217.lzh"));
  EXPECT_EQ(o.err,
            About("KYA061224.txt", "'A' は数値ではありません") + NotZarn("samples/README.md"));
  const auto written = Files(work_ / "vortan" / "MDATA");
  const auto horse = Files(Expected("horse") / "MDATA");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_TRUE(written.at("MD065中.DAT") == horse.at("MD065中.DAT"));
  EXPECT_TRUE(written.at("MS065中.DAT") == horse.at("MS065中.DAT"));
  ExpectSameFiles(work_ / "vortan" / "HDATA", Expected("odds") / "HDATA");
}

// A data folder that already holds some files, among them a note of the user's in a comment file
// and an odds file, and lacks the others.
void MakeLivedInFolder(const fs::path& vortan) {
  WriteAll(vortan / "MDATA" / u8"MD065中.DAT",
           "0606561299"
           "0the user's own note" +
               std::string(40, ' ') + "\r\n");
  WriteAll(vortan / "MDATA" / u8"MS065阪.DAT", "");
  WriteAll(vortan / "HDATA" / "OD061217.CSV", "old odds\r\n");
}

TEST_F(CliTest, UndoTakesBackEachImportInTurnByteForByte) {
  MakeLivedInFolder(work_ / "vortan");
  const auto before = Files(work_ / "vortan");
  const std::vector<std::string> settings = {"--ini", "samples/Orvane.ini", "--host", "vortan"};
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), settings.begin(), settings.end());
    return Run(args);
  };
  const auto undo = [&](std::vector<std::string> options = {}) {
    options.insert(options.begin(), "undo");
    return run(options);
  };
  EXPECT_EQ(undo().status, 1);  // no history yet

  std::vector<std::string> imports = {"auto"};
  const auto glob = SampleGlob();
  imports.insert(imports.end(), glob.begin(), glob.end());
  ASSERT_EQ(run(imports).status, 1);  // five imports, and two files that are not ZARN data
  EXPECT_EQ(Files(work_ / "vortan").size(), 5u);

  Outcome o = undo({"--list"});
  EXPECT_EQ(o.status, 0);
  const std::string listed = o.out;
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 5);
  EXPECT_NE(listed.find("-5  TY061217.txt  4ファイル\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("-3  OZ061217.lzh  1ファイル\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("戻し済み"), std::string::npos) << listed;

  // A dry run says what undo would do and touches nothing.
  const auto imported = Files(work_ / "vortan");
  const Outcome dry = undo({"-n"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(Files(work_ / "vortan"), imported);
  EXPECT_EQ(undo({"--list"}).out, listed);

  // The last import first: the pre-race data leaves the folder as the results left it.
  o = undo();
  EXPECT_EQ(o.out, dry.out);
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.out.starts_with("TY061217.txt (")) << o.out;
  EXPECT_TRUE(o.out.ends_with("-5) を取り込む前に戻しました。\n")) << o.out;
  EXPECT_EQ(o.err, "");
  for (int left = 4; left > 0; --left) EXPECT_EQ(undo({"-q"}).status, 0) << left;
  EXPECT_EQ(Files(work_ / "vortan"), before);  // the files that were not there are gone again

  o = undo();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "orvane-cli: 元に戻せる取り込みはありません。\n");
  o = undo({"--list"});
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 5);
  EXPECT_EQ(o.out.find("ファイル\n"), std::string::npos) << "every import is marked undone";

  // A dry run keeps no history.
  EXPECT_EQ(run({"-n", "odds", "samples/OZ061217.lzh"}).status, 0);
  EXPECT_EQ(undo().status, 1);
}

TEST_F(CliTest, UndoLeavesAFileChangedAfterTheImportAloneWithoutForce) {
  MakeLivedInFolder(work_ / "vortan");
  const auto before = Files(work_ / "vortan");
  const std::vector<std::string> settings = {"--ini", "samples/Orvane.ini", "--host", "vortan"};
  ASSERT_EQ(
      Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "horse", "samples/KYA061217.txt"})
          .status,
      0);
  const fs::path changed = work_ / "vortan" / "MDATA" / u8"MD065阪.DAT";
  WriteAll(changed, ReadAll(changed) +
                        "0906561299"
                        "0typed in after the import\r\n");
  const auto afterEdit = Files(work_ / "vortan");

  Outcome o = Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "undo"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "orvane-cli: 次のファイルは、取り込みの後に変更されています。\n  vortan" +
                       kSeparator + "MDATA" + kSeparator +
                       "MD065阪.DAT\nその変更を捨てて戻すには --force を付けて下さい。\n");
  EXPECT_EQ(Files(work_ / "vortan"), afterEdit);  // not one file taken back

  EXPECT_EQ(
      Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "undo", "-n", "--force"}).status, 0);
  EXPECT_EQ(Files(work_ / "vortan"), afterEdit);
  o = Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "undo", "--force"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(Files(work_ / "vortan"), before);
}

// A history that cannot be used says why: a missing data folder and a history folder that is no
// folder are errors, not "nothing to undo"; a damaged import is listed with its damage and stops
// undo with a pointer to --drop, which (after a dry run that drops nothing) takes it out of the
// history without touching a data file, so that the import before it can be taken back.
TEST_F(CliTest, UndoSaysWhyAHistoryCannotBeUsedAndDropTakesADamagedImportOut) {
  const auto undo = [&](const std::string& host, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"--ini", "samples/Orvane.ini", "--host", host, "undo"});
    return Run(options);
  };
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--list"}, {}}) {
    const Outcome o = undo("nowhere", options);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "orvane-cli: データフォルダ nowhere" + kSeparator + " がありません。\n");
  }
  MakeLivedInFolder(work_ / "vortan");
  const fs::path history = work_ / "vortan" / "OrvaneBackup";
  WriteAll(history, "a file in the way");
  Outcome o = undo("vortan");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "orvane-cli: ﾌｧｲﾙ vortan" + kSeparator + "OrvaneBackup" + kSeparator +
                       " は開けません\n");
  fs::remove(history);

  ASSERT_EQ(Run({"-q", "--ini", "samples/Orvane.ini", "--host", "vortan", "auto",
                 "samples/KYA061217.txt", "samples/TY061217.txt"})
                .status,
            0);
  std::string newest;
  for (const auto& entry : fs::directory_iterator(history)) {
    if (entry.path().filename().string().ends_with("-2")) newest = entry.path().filename().string();
  }
  ASSERT_FALSE(newest.empty());
  WriteAll(history / newest / "Orvane.history", "garbage\r\n");
  const std::string manifest =
      "vortan" + kSeparator + "OrvaneBackup" + kSeparator + newest + kSeparator + "Orvane.history";
  o = undo("vortan", {"--list"});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.out.starts_with(newest + "  (壊れています)\n  " + manifest +
                                " は履歴の書式に合いません。\n"))
      << o.out;
  const auto imported = Files(work_ / "vortan");
  o = undo("vortan", {"--force"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "orvane-cli: " + newest + " の履歴は壊れているので、元に戻せません。\n  " +
                       manifest + " は履歴の書式に合いません。\n" +
                       "この取り込みを履歴から外すと (データファイルは変更しません)、"
                       "それより前の取り込みを元に戻せます。 (undo --drop)\n");
  const std::string dropped =
      newest + " を履歴から外しました。データファイルは変更していません。\n";
  o = undo("vortan", {"-n", "--drop"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, dropped);
  EXPECT_TRUE(fs::exists(history / newest / "Orvane.history"));
  o = undo("vortan", {"--drop"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, dropped);
  EXPECT_EQ(Files(work_ / "vortan"), imported);
  EXPECT_FALSE(fs::exists(history / newest));

  o = undo("vortan", {"--force"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(o.out.starts_with("KYA061217.txt (")) << o.out;
  EXPECT_NE(undo("vortan", {"--list"}).out.find("(戻し済み)"), std::string::npos);
  o = undo("vortan", {"--drop"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "orvane-cli: 履歴から外せる取り込みはありません。\n");
}

// A comment file that is a link into another folder: the file it names is kept and put back, and
// the link stays a link.
TEST_F(CliTest, UndoPutsBackAFileReachedThroughALink) {
  const std::string note =
      "0606561299"
      "0linked note\r\n";
  fs::create_directories(work_ / "elsewhere");
  WriteAll(work_ / "elsewhere" / "md.dat", note);
  std::error_code noLinks;
  fs::create_symlink("../../elsewhere/md.dat", work_ / "vortan" / "MDATA" / u8"MD065中.DAT",
                     noLinks);
  // Windows makes symbolic links only with a privilege that users lack; Wine makes none.
  if (noLinks) GTEST_SKIP() << "no symbolic links here: " << noLinks.message();
  ASSERT_EQ(
      Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "prerace", "samples/TY061217.txt"})
          .status,
      0);
  EXPECT_NE(ReadAll(work_ / "elsewhere" / "md.dat"), note);
  // The undo starts in another folder and names the data folder another way: the file outside
  // is still the one the import replaced.
  fs::create_directories(work_ / "other");
  const auto undo = orvane::test::RunProgram(ORVANE_CLI,
                                             {"--ini", (work_ / "samples" / "Orvane.ini").string(),
                                              "--host", (work_ / "vortan").string(), "undo"},
                                             work_ / "other", {});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(ReadAll(work_ / "elsewhere" / "md.dat"), note);
  EXPECT_TRUE(fs::is_empty(work_ / "other"));
  EXPECT_TRUE(fs::is_symlink(work_ / "vortan" / "MDATA" / u8"MD065中.DAT"));
  EXPECT_EQ(Files(work_ / "vortan" / "MDATA").size(), 1u);  // the link; the files made are gone
  // Its copy was kept inside the import's own folder, though the link leads out by "..".
  EXPECT_EQ(std::distance(fs::directory_iterator(work_ / "vortan" / "OrvaneBackup"), {}),
            2);  // and the ledger of imports
}

// Besides the last thirty imports, only what is not an import stays: an import folder without its
// manifest, whose backup was never finished, goes with the old ones.
TEST_F(CliTest, TheHistoryKeepsTheLastThirtyImports) {
  const fs::path history = work_ / "vortan" / "OrvaneBackup";
  fs::create_directories(history / "20261201-120000-1" / "MDATA");
  WriteAll(history / "20261201-120000-1" / "MDATA" / u8"MD065中.DAT", "half a backup\r\n");
  fs::create_directories(history / "notes");
  // Each import makes the files again, numbered 2 to 32: one that changed nothing would keep none.
  for (int import = 2; import <= 32; ++import) {
    EmptyVortanFolder(true);
    ASSERT_EQ(Run({"-q", "--ini", "samples/Orvane.ini", "--host", "vortan", "prerace",
                   "samples/TY061217.txt"})
                  .status,
              0);
  }
  EXPECT_TRUE(fs::exists(history / "notes"));
  EXPECT_FALSE(fs::exists(history / "20261201-120000-1"));
  const Outcome o = Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "undo", "--list"});
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 30);
  EXPECT_NE(o.out.find("-32  TY061217.txt"), std::string::npos);
  EXPECT_NE(o.out.find("-3  TY061217.txt"), std::string::npos);
  EXPECT_EQ(o.out.find("-2  TY061217.txt"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(history), {}), 32);  // notes, and the ledger
}

TEST_F(CliTest, FirstStartUsesTheStartFolderAndNeverWritesTheSettingsFile) {
  fs::create_directory(work_ / "HDATA");
  const Outcome o = Run({"odds", "samples/OZ061217.lzh"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "orvane-cli: " + kFirstStart);
  EXPECT_EQ(o.out, Completed("samples/OZ061217.lzh"));
  ExpectSameFiles(work_ / "HDATA", Expected("odds") / "HDATA");
  EXPECT_FALSE(fs::exists(work_ / "Orvane.ini"));
  // A daily run with -q says nothing on a day that goes well, on the first start too.
  const Outcome quiet = Run({"-q", "odds", "samples/OZ061217.lzh"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
}

TEST_F(CliTest, SettingsNamedWithIniMustBeThereWholeAndOfThisVersion) {
  const std::string ini = ReadAll(work_ / "samples" / "Orvane.ini");
  WriteAll(work_ / "old.ini", "0.29" + ini.substr(4));
  std::string shortIni = ini;
  for (int line = 0; line < 100; ++line)
    shortIni.erase(shortIni.rfind("\r\n", shortIni.size() - 3) + 2);
  WriteAll(work_ / "short.ini", shortIni);
  fs::create_directory(work_ / "folder.ini");
  const std::string work = work_.string();
  const std::pair<std::string, std::string> cases[] = {
      {"missing.ini", "ﾌｧｲﾙ " + work + kSeparator + "missing.ini は開けません"},
      {"folder.ini", "ﾌｧｲﾙ " + work + kSeparator + "folder.ini は開けません"},
      {"old.ini", work + kSeparator + "old.ini: 設定ファイルのバージョンが違います。"},
      {"short.ini", work + kSeparator + "short.ini: ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています (455)"},
  };
  for (const auto& [file, message] : cases) {
    const Outcome o = Run({"--ini", file, "--host", "vortan", "auto", "samples/TY061217.txt",
                           "samples/OZ061217.lzh"});
    EXPECT_EQ(o.status, 2) << file;
    EXPECT_EQ(o.err, "orvane-cli: " + message + "\n");
    EXPECT_EQ(o.out, "") << file;
    EXPECT_TRUE(Files(work_ / "vortan").empty()) << file;
  }
  EXPECT_FALSE(fs::exists(work_ / "missing.ini"));
  EXPECT_EQ(ReadAll(work_ / "old.ini"), "0.29" + ini.substr(4));
}

TEST_F(CliTest, OrvaneIniOfTheCurrentFolderOfAnotherVersionGivesTheDefaults) {
  WriteAll(work_ / "Orvane.ini", "0.29" + ReadAll(work_ / "samples" / "Orvane.ini").substr(4));
  fs::create_directory(work_ / "HDATA");
  const Outcome o = Run({"odds", "samples/OZ061217.lzh"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "orvane-cli: 今回のバージョンは旧バージョンとは");
  EXPECT_EQ(o.out, Completed("samples/OZ061217.lzh"));
  ExpectSameFiles(work_ / "HDATA", Expected("odds") / "HDATA");  // the defaults' host folder
}

TEST_F(CliTest, HostFolderGetsExactlyOneTrailingSeparator) {
  fs::create_directory(work_ / "nohdata");
  for (const std::string host : {"nohdata", "nohdata/"}) {
    const Outcome o =
        Run({"--ini", "samples/Orvane.ini", "--host", host, "odds", "samples/OZ061217.lzh"});
    EXPECT_EQ(o.status, 2) << host;
    EXPECT_EQ(o.err,
              About("samples/OZ061217.lzh", "ﾌｧｲﾙ nohdata" + kSeparator + "HDATA" + kSeparator +
                                                "OD061217.CSV を作成できません"))
        << host;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(CliTest, OptionsMayStandBeforeOrAfterTheCommandAndTakeTheirArgumentEitherWay) {
  // After "--", a FILE in a folder named "-q" is a FILE.
  fs::create_directory(work_ / "-q");
  fs::copy_file(work_ / "samples" / "TY061217.txt", work_ / "-q" / "TY061217.txt");
  const std::vector<std::string> lines[] = {
      {"--ini", "samples/Orvane.ini", "--host", "vortan", "prerace", "samples/TY061217.txt"},
      {"--ini=samples/Orvane.ini", "--host=vortan", "prerace", "samples/TY061217.txt"},
      {"prerace", "samples/TY061217.txt", "--host", "vortan", "--ini=samples/Orvane.ini"},
      {"prerace", "--ini", "samples/Orvane.ini", "samples/TY061217.txt", "--host=vortan"},
      {"--host=vortan", "--ini=samples/Orvane.ini", "--", "prerace", "-q/TY061217.txt"},
  };
  // POSIXLY_CORRECT, which some users set, makes getopt_long stop at the first operand unless
  // asked not to; an option after COMMAND, such as -n, would then be a FILE.
  for (const bool posixlyCorrect : {false, true}) {
    if (posixlyCorrect) orvane::test::SetEnvironment("POSIXLY_CORRECT", "1");
    for (const auto& args : lines) {
      SCOPED_TRACE(testing::PrintToString(args) + (posixlyCorrect ? " POSIXLY_CORRECT" : ""));
      EmptyVortanFolder();
      const Outcome o = Run(args);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.err, "");
      const std::string& file = *std::find_if(args.begin(), args.end(), [](const std::string& a) {
        return a.ends_with("TY061217.txt");
      });
      EXPECT_EQ(o.out, Completed(file));
      ExpectSameFiles(work_ / "vortan", Expected("prerace"));
    }
    orvane::test::SetEnvironment("POSIXLY_CORRECT", std::nullopt);
  }
}

TEST_F(CliTest, QuietLeavesOutTheCompletionLinesOnly) {
  for (const std::string quiet : {"-q", "--quiet"}) {
    EmptyVortanFolder();
    const Outcome o = Run({quiet, "--ini", "samples/Orvane.ini", "--host", "vortan", "auto",
                           "samples/OZ061217.lzh", "samples/README.md"});
    EXPECT_EQ(o.status, 1) << quiet;
    EXPECT_EQ(o.out, "") << quiet;
    EXPECT_EQ(o.err, NotZarn("samples/README.md")) << quiet;
    ExpectSameFiles(work_ / "vortan", Expected("odds"));
  }
}

// The prerace sample writes one comment per horse into the MD files of two meetings (8 and 9
// horses) and nothing into their MS files; the horse data then rewrites those and fills the MS
// files, and the same prerace file once more changes nothing.
TEST_F(CliTest, VerboseGivesTheFiguresOfEveryFileWrittenAndADryRunWritesNothing) {
  const std::string ty = "samples/TY061217.txt", kya = "samples/KYA061217.txt";
  const auto figures = [](const std::string& file, int changed, int added, int kept) {
    return ": vortan" + kSeparator + "MDATA" + kSeparator + file + ": 変更 " +
           std::to_string(changed) + "頭、追加 " + std::to_string(added) + "頭、そのまま " +
           std::to_string(kept) + "行\n";
  };
  const auto run = [&](const std::string& option, const std::string& command,
                       const std::string& file) {
    return Run({option, "--ini", "samples/Orvane.ini", "--host", "vortan", command, file});
  };

  Outcome o = run("-v", "prerace", ty);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, Completed(ty) + ty + figures("MD065中.DAT", 0, 8, 0) + ty +
                       figures("MS065中.DAT", 0, 0, 0) + ty + figures("MD065阪.DAT", 0, 9, 0) + ty +
                       figures("MS065阪.DAT", 0, 0, 0));
  const auto afterPrerace = Files(work_ / "vortan");

  const std::string horseFigures =
      kya + figures("MD065中.DAT", 8, 0, 0) + kya + figures("MS065中.DAT", 0, 8, 0) + kya +
      figures("MD065阪.DAT", 9, 0, 0) + kya + figures("MS065阪.DAT", 0, 9, 0);
  o = run("-nv", "horse", kya);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, Completed(kya) + horseFigures);
  EXPECT_EQ(Files(work_ / "vortan"), afterPrerace);
  o = run("--verbose", "horse", kya);
  EXPECT_EQ(o.out, Completed(kya) + horseFigures);
  EXPECT_NE(Files(work_ / "vortan"), afterPrerace);

  o = run("-qv", "prerace", ty);
  EXPECT_EQ(o.out, ty + figures("MD065中.DAT", 0, 0, 8) + ty + figures("MS065中.DAT", 0, 0, 8) +
                       ty + figures("MD065阪.DAT", 0, 0, 9) + ty + figures("MS065阪.DAT", 0, 0, 9));
}

TEST_F(CliTest, ADryRunPrintsWhatARealRunPrintsAndWritesNothing) {
  // A data folder that already holds comment files, and one without HDATA.
  CopyTree(Expected("horse"), work_ / "vortan");
  fs::create_directories(work_ / "nohdata" / "MDATA");
  std::vector<std::string> all = {"--ini", "samples/Orvane.ini", "--host", "vortan", "auto"};
  const auto glob = SampleGlob();
  all.insert(all.end(), glob.begin(), glob.end());
  const std::vector<std::string> lines[] = {
      all,
      {"--ini", "samples/Orvane.ini", "--host", "nohdata", "auto", "samples/KYA061217.txt",
       "samples/OZ061217.lzh"},
  };
  orvane::test::TempDir snapshot;
  CopyTree(work_, snapshot.path());
  const auto before = Files(work_);
  for (const auto& args : lines) {
    for (const std::string dryRun : {"-n", "--dry-run"}) {
      SCOPED_TRACE(dryRun + " " + testing::PrintToString(args));
      std::vector<std::string> dryArgs = args;
      dryArgs.push_back(dryRun);
      const Outcome dry = Run(dryArgs);
      EXPECT_TRUE(Files(work_) == before) << "the dry run wrote";
      const Outcome real = Run(args);
      EXPECT_EQ(dry.status, real.status);
      EXPECT_EQ(dry.out, real.out);
      EXPECT_EQ(dry.err, real.err);
      EXPECT_FALSE(Files(work_) == before) << "the real run wrote nothing";
      fs::remove_all(work_);
      fs::copy(snapshot.path(), work_, fs::copy_options::recursive);
    }
  }
}

TEST_F(CliTest, AFailedWriteOfStandardOutputIsAnError) {
  // Windows has no device that refuses every write.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs Linux's /dev/full";
  const std::string cannotWrite = "orvane-cli: 標準出力に書き込めません。\n";
  const Outcome version = Run({"--version"}, "/dev/full");
  EXPECT_EQ(version.status, 2);
  EXPECT_EQ(version.err, cannotWrite);
  EXPECT_EQ(Run({"--help"}, "/dev/full").status, 2);

  // Every FILE is still run; the error comes once, after them.
  const Outcome o = Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "auto",
                         "samples/OZ061217.lzh", "samples/README.md", "samples/TY061217.txt"},
                        "/dev/full");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, NotZarn("samples/README.md") + cannotWrite);
  EXPECT_EQ(Files(work_ / "vortan").size(), 5u);  // the odds file, two meetings

  // Quiet, there is nothing to write.
  EXPECT_EQ(
      Run({"-q", "--ini", "samples/Orvane.ini", "--host", "vortan", "odds", "samples/OZ061217.lzh"},
          "/dev/full")
          .status,
      0);
}

// A download folder of mixed case: the ZARN files are taken by the start of their names and the
// end in any case, in name order; what is not ZARN data is passed over.
TEST_F(CliTest, NewImportsEachInputOnceWhateverItsNameAndAgainWhenItChanged) {
  const fs::path zarn = work_ / "zarn";
  fs::create_directories(zarn / "TY000000.txt");  // a folder is no file
  for (const auto& [from, to] :
       {std::pair<const char*, const char*>{"KYA061217.txt", "KYA061217.Txt"},
        {"OZ061217.lzh", "OZ061217.LZH"},
        {"TY061217.txt", "TY061217.txt"},
        {"TY061217.txt", "ty061217.txt"},
        {"README.md", "README.md"},
        {"Orvane.ini", "JO061217.ini"}}) {
    // Where the file system does not tell case apart, ty061217.txt is TY061217.txt.
    if (!fs::exists(zarn / to)) fs::copy_file(work_ / "samples" / from, zarn / to);
  }
  const std::vector<std::string> settings = {"--ini", "samples/Orvane.ini", "--host", "vortan"};
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), settings.begin(), settings.end());
    return Run(args);
  };
  const auto skipped = [](const std::string& file, const std::string& imported, const Outcome& o) {
    const std::string line = file + ": 取り込み済みです (";
    const std::size_t at = o.out.find(line);
    return at != std::string::npos &&
           o.out.compare(at + line.size() + 20, imported.size() + 5, imported + ")。\n") == 0;
  };

  Outcome o = run({"auto", "--new", "zarn"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, Completed("zarn" + kSeparator + "KYA061217.Txt") +
                       Completed("zarn" + kSeparator + "OZ061217.LZH") +
                       Completed("zarn" + kSeparator + "TY061217.txt"));
  const auto imported = Files(work_ / "vortan");

  // Again, by folder and by FILE, renamed too: nothing is run, and -q says nothing of it.
  fs::copy_file(zarn / "TY061217.txt", work_ / "TY061217-2.txt");
  o = run({"auto", "--new", "zarn/", "TY061217-2.txt"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 4) << o.out;
  EXPECT_TRUE(skipped("zarn/KYA061217.Txt", "KYA061217.Txt", o)) << o.out;
  EXPECT_TRUE(skipped("TY061217-2.txt", "TY061217.txt", o)) << o.out;
  EXPECT_EQ(run({"-q", "auto", "--new", "zarn"}).out, "");
  EXPECT_EQ(Files(work_ / "vortan"), imported);

  // Without --new every FILE is run; this one leaves every file as it was.
  o = run({"prerace", "zarn/TY061217.txt"});
  EXPECT_EQ(o.out, "zarn/TY061217.txt: 処理が終わりました。変更はありません。\n");
  // A file of the same name with other contents is new: here the last horse left out.
  std::string fewer = ReadAll(zarn / "TY061217.txt");
  fewer.erase(fewer.rfind("\r\n", fewer.size() - 3) + 2);
  WriteAll(zarn / "TY061217.txt", fewer);
  o = run({"prerace", "--new", "zarn"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, Completed("zarn" + kSeparator + "TY061217.txt"));
  EXPECT_NE(Files(work_ / "vortan"), imported);
  o = run({"undo", "--list"});
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 4) << "each import that changed files";
}

TEST_F(CliTest, AMissingFileOrADamagedLedgerIsAnError) {
  const std::vector<std::string> settings = {"--ini", "samples/Orvane.ini", "--host", "vortan"};
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), settings.begin(), settings.end());
    return Run(args);
  };
  // As a glob that matched nothing leaves it.
  for (const std::string file : {"zarn/*.lzh", "KYA061217.lzh"}) {
    for (const std::string command : {"auto", "odds"}) {
      const Outcome o = run({command, file, "samples/OZ061217.lzh"});
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.err,
                About(file, "ﾌｧｲﾙ " + (work_ / file).make_preferred().string() + " は開けません"));
      EXPECT_TRUE(o.out.starts_with("samples/OZ061217.lzh: 処理が終わりました。")) << o.out;
    }
  }
  fs::create_directory(work_ / "vortan" / "OrvaneBackup");
  WriteAll(work_ / "vortan" / "OrvaneBackup" / "Orvane.imported",
           "Orvane imported 1\r\nnonsense\r\n");
  const auto before = Files(work_ / "vortan");
  const Outcome o = run({"auto", "--new", "samples/TY061217.txt"});
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(o.err.starts_with("orvane-cli: 取り込み済みファイルの記録 vortan" + kSeparator +
                                "OrvaneBackup" + kSeparator + "Orvane.imported が壊れている"))
      << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(Files(work_ / "vortan"), before);
}

// The command line's own texts come in the locale's language, English or Japanese.
TEST_F(CliTest, CommandLinesThatCannotRunSayWhyInTheUsersLanguageAndPointToTheHelp) {
  // On Windows the language is the user's interface language, which a test cannot set.
  if (fs::path::preferred_separator == '\\')
    GTEST_SKIP() << "the language comes from the system here";
  const std::string commands = " (odds, horse, info, results, prerace, auto, watch, undo)";
  struct Case {
    std::vector<std::string> args;
    std::string english, japanese;
  };
  const Case cases[] = {
      {{"--x", "odds", "samples/OZ061217.lzh"},
       "unrecognized option '--x'",
       "オプション '--x' を認識できません"},
      {{"odds", "samples/OZ061217.lzh", "--x=1"},
       "unrecognized option '--x=1'",
       "オプション '--x=1' を認識できません"},
      {{"-qx", "odds", "samples/OZ061217.lzh"}, "invalid option -- 'x'", "無効なオプション -- 'x'"},
      {{"odds", "samples/OZ061217.lzh", "--ini"},
       "option '--ini' requires an argument",
       "オプション '--ini' には引数が必要です"},
      {{"--host=", "odds", "samples/OZ061217.lzh"},
       "the name after --host is empty",
       "--host の名前が空です。"},
      {{"--ini", "", "odds", "samples/OZ061217.lzh"},
       "the name after --ini is empty",
       "--ini の名前が空です。"},
      {{"--quiet=yes", "odds", "samples/OZ061217.lzh"},
       "option '--quiet' doesn't allow an argument",
       "オプション '--quiet' は引数を取ることができません"},
      {{"--h", "odds", "samples/OZ061217.lzh"},
       "option '--h' is ambiguous; possibilities: '--host' '--help'",
       "オプション '--h' は曖昧です。候補: '--host' '--help'"},
      {{}, "no COMMAND" + commands, "COMMAND がありません" + commands + "。"},
      {{"--host", "vortan"}, "no COMMAND" + commands, "COMMAND がありません" + commands + "。"},
      {{"copy", "samples/OZ061217.lzh"},
       "'copy' is not a COMMAND" + commands,
       "'copy' は COMMAND ではありません" + commands + "。"},
      {{"odds"}, "no FILE", "FILE がありません。"},
      {{"auto", "samples/OZ061217.lzh", ""},
       "the name after FILE is empty",
       "FILE の名前が空です。"},
      {{"undo", "samples/OZ061217.lzh"}, "undo takes no FILE", "undo に FILE は付けられません。"},
      {{"--force", "odds", "samples/OZ061217.lzh"},
       "--list, --force and --drop go with undo only",
       "--list、--force と --drop は undo にだけ付けられます。"},
      {{"auto", "samples/OZ061217.lzh", "--list"},
       "--list, --force and --drop go with undo only",
       "--list、--force と --drop は undo にだけ付けられます。"},
      {{"undo", "--force", "--list"},
       "only one of --list, --force and --drop can be given",
       "--list、--force と --drop は一つだけ付けられます。"},
      {{"undo", "--drop", "--list"},
       "only one of --list, --force and --drop can be given",
       "--list、--force と --drop は一つだけ付けられます。"},
      {{"undo", "--new"}, "--new does not go with undo", "--new は undo には付けられません。"},
      {{"--output-encoding=cp1252", "odds", "samples/OZ061217.lzh"},
       "'cp1252' is not an output encoding (utf-8, system)",
       "'cp1252' は --output-encoding に使えません (utf-8, system)。"},
      {{"odds", "samples/OZ061217.lzh", "--output-encoding"},
       "option '--output-encoding' requires an argument",
       "オプション '--output-encoding' には引数が必要です"},
      {{"watch"}, "watch takes one DIR", "watch には DIR を一つだけ付けて下さい。"},
      {{"watch", "a", "b"}, "watch takes one DIR", "watch には DIR を一つだけ付けて下さい。"},
  };
  for (const auto& [locale, tryHelp] :
       {std::pair<std::string, std::string>{"C", kTryHelp},
        {"ja_JP.UTF-8", "詳しくは 'orvane-cli --help' を実行して下さい。\n"}}) {
    orvane::test::SetEnvironment("LC_ALL", locale);
    for (const auto& [args, english, japanese] : cases) {
      SCOPED_TRACE(locale + " " + testing::PrintToString(args));
      const Outcome o = Run(args);
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.err, "orvane-cli: " + (locale == "C" ? english : japanese) + "\n" + tryHelp);
      EXPECT_EQ(o.out, "");
    }
  }
  EXPECT_TRUE(Files(work_ / "vortan").empty());
}

// The columns a UTF-8 line takes in a terminal: two for a Japanese character, one for ASCII and
// the half-width katakana.
std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    columns += code < 0x1100 || (code >= 0xFF61 && code <= 0xFF9F) ? 1 : 2;
    i += length;
  }
  return columns;
}

// LC_ALL before LC_MESSAGES before LANG, the first one set and not empty; the program's own
// texts stay Japanese in every locale.
TEST_F(CliTest, TheUsageComesInOneLanguageChosenByTheLocale) {
  // On Windows the language is the user's interface language, which a test cannot set.
  if (fs::path::preferred_separator == '\\')
    GTEST_SKIP() << "the language comes from the system here";
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},       {nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, "C", "ja_JP.UTF-8", false},     {"", "ja_JP.eucJP", "en_US.UTF-8", true},
      {"en_GB.UTF-8", "ja_JP", "ja_JP", false}, {"ja", nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>{
        c.lcAll ? c.lcAll : "-", c.lcMessages ? c.lcMessages : "-", c.lang ? c.lang : "-"}));
    orvane::test::SetEnvironment("LC_ALL",
                                 c.lcAll ? std::optional<std::string>(c.lcAll) : std::nullopt);
    orvane::test::SetEnvironment(
        "LC_MESSAGES", c.lcMessages ? std::optional<std::string>(c.lcMessages) : std::nullopt);
    orvane::test::SetEnvironment("LANG",
                                 c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(c.japanese ? "使い方: orvane-cli" : "Usage: orvane-cli"))
        << help.out;
    EXPECT_EQ(help.out.find(c.japanese ? "Usage:" : "使い方:"), std::string::npos);
    // The help is put together from the table of commands: its layout, line by line, as written.
    EXPECT_EQ(help.out,
              ReadAll(fs::path(ORVANE_TEST_DATA) / "help" / (c.japanese ? "ja.txt" : "en.txt")));
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(Columns(line), 80u) << line;
    const Outcome refused =
        Run({"--host", "vortan", "--ini", "samples/Orvane.ini", "auto", "samples/README.md"});
    EXPECT_EQ(refused.err, NotZarn("samples/README.md"));
  }
}

TEST_F(CliTest, HelpAndVersion) {
  for (const std::string help : {"-h", "--help", "--he"}) {
    const Outcome o = Run({"odds", help});
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.out.starts_with("Usage: orvane-cli [OPTION]... COMMAND [--new] FILE...\n"))
        << help;
    EXPECT_EQ(o.err, "");
  }
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "orvane-cli " ORVANE_VERSION "\n");
}

TEST_F(CliTest, ANameWithoutAShiftJisFormIsAnErrorOfItsOwn) {
  const fs::path name = work_ / u8"TY061217\u00e9\u0101.txt";
  fs::copy_file(work_ / "samples" / "TY061217.txt", name);
  const Outcome o = Run({"--ini", "samples/Orvane.ini", "--host", "vortan", "prerace",
                         "TY061217\u00e9\u0101.txt", "samples/TY061217.txt"});
  EXPECT_EQ(o.status, 2);
  const std::u8string shown = name.u8string();
  EXPECT_EQ(o.err, About("TY061217\u00e9\u0101.txt", "'" + std::string(shown.begin(), shown.end()) +
                                                         "' はシフトJISで表せない名前です。"));
  EXPECT_EQ(o.out, Completed("samples/TY061217.txt"));
}

}  // namespace
