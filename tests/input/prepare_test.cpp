#include "input/prepare.h"

#include <gtest/gtest.h>

#include "input/sandbox.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

using test::Sandbox;

// Each pair of digits becomes one byte, so "5A41" gives 0x5A 0x41. The bound i + 1 drops an odd
// last digit, and std::stoi throws if a pair doesn't start with a hex digit.
Bytes FromHex(std::string_view hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// Takes the path of the text file, not of the chosen one. The whole message is compared, so the
// path must be spelled exactly as PrepareInput derives it.
Bytes CannotOpenText(const std::filesystem::path& path) {
  return msg::Format(msg::CannotOpen(), test::PathBytes(path));
}

TEST(Kinds, TableOfTheFiveCommands) {
  struct Row {
    InputKind kind;
    const char* command;
    const char* titleHex;
    std::vector<Bytes> prefixes;
    // A reference, not a copy, because the test compares its address with info.refusal.
    const Bytes& refusal;
  } rows[] = {
      {InputKind::Odds,
       "odds",
       "5A41524E8349836283598366815B835E82F08A4A82AD",
       {"OZ"},
       msg::NotOddsData()},
      {InputKind::Horse,
       "horse",
       "5A41524E8BA39196946E8366815B835E82F08A4A82AD",
       {"KYA", "KYB"},
       msg::NotHorseData()},
      {InputKind::Information,
       "info",
       "5A41524E8FEE95F18366815B835E82F08A4A82AD",
       {"JO"},
       msg::NotInformationData()},
      {InputKind::Results,
       "results",
       "5A41524E90AC90D18141914F91968366815B835E82F08A4A82AD",
       {"SEA", "ZEA"},
       msg::NotResultsData()},
      {InputKind::PreRace,
       "prerace",
       "5A41524E92BC914F8366815B835E82F08A4A82AD",
       {"TY"},
       msg::NotPreRaceData()},
  };
  // Stops the test on a size mismatch, since the loop indexes Kinds() by row.
  ASSERT_EQ(Kinds().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& info = Kinds()[i];
    const auto& row = rows[i];
    EXPECT_EQ(info.kind, row.kind);
    // Comparing addresses shows that KindOf returns the table's own entry, not an equal copy.
    EXPECT_EQ(&KindOf(row.kind), &info);
    EXPECT_STREQ(info.command, row.command);
    EXPECT_EQ(info.dialogTitle, FromHex(row.titleHex)) << row.command;
    EXPECT_EQ(info.prefixes, row.prefixes) << row.command;
    EXPECT_EQ(info.refusal, &row.refusal) << row.command;
  }
}

// The kind check looks at the name's first two or three bytes only, byte for byte.
TEST(Kinds, NamesAcceptedAndRefused) {
  struct Case {
    const char* name;
    // Empty when no kind accepts the name.
    std::optional<InputKind> kind;
  } cases[] = {
      {"OZ061215.lzh", InputKind::Odds},
      {"OZ", InputKind::Odds},
      {"oz061215.lzh", std::nullopt},
      {"Oz061215.lzh", std::nullopt},
      {"O", std::nullopt},
      {"KYA061215.lzh", InputKind::Horse},
      {"KYB061215.LZH", InputKind::Horse},
      {"KYA", InputKind::Horse},
      {"kya061215.lzh", std::nullopt},
      {"KYa061215.lzh", std::nullopt},
      {"KYC061215.lzh", std::nullopt},
      {"KY", std::nullopt},
      {"JO061215.lzh", InputKind::Information},
      {"jo061215.lzh", std::nullopt},
      {"SEA061215.lzh", InputKind::Results},
      {"ZEA061215.lzh", InputKind::Results},
      {"sea061215.lzh", std::nullopt},
      {"zea061215.lzh", std::nullopt},
      {"SEB061215.lzh", std::nullopt},
      {"ZE", std::nullopt},
      {"TY061215.lzh", InputKind::PreRace},
      {"tY061215.lzh", std::nullopt},
      {"\x82\x6E\x82\x79.lzh", std::nullopt},  // full-width "ＯＺ"
      {"", std::nullopt},
  };
  Sandbox sandbox;
  for (const auto& c : cases) {
    EXPECT_EQ(KindOfName(c.name), c.kind) << c.name;
    for (const auto& info : Kinds()) {
      // Nothing by these names exists, so an accepted name fails to open and a refused one is
      // refused before anything is looked at.
      const auto chosen = test::PathBytes(sandbox.folder()) + "/" + c.name;
      const auto outcome = sandbox.Prepare(chosen, info.kind);
      // An empty c.kind differs from every kind, so such a name must be refused by each command.
      // "OZ" equals Odds alone and is refused by the others.
      EXPECT_EQ(outcome.refused, c.kind != info.kind) << c.name << " " << info.command;
      if (!outcome.refused) {
        EXPECT_TRUE(outcome.error) << c.name;
      }
    }
  }
}

// Four bytes are dropped whatever they are, then ".txt" is added: "/d/KYA.gz" loses "A.gz" and
// gives "/d/KY.txt", while "/d/KYA" loses its slash too and gives "/d.txt". A path shorter than
// four bytes is dropped whole.
TEST(TextFileFor, ReplacesTheLastFourBytes) {
  struct Case {
    const char* chosen;
    const char* want;
  } cases[] = {
      {"/d/KYA061215.lzh", "/d/KYA061215.txt"},
      {"/d/KYA061215.LZH", "/d/KYA061215.txt"},
      {"/d/KYA061215.txt", "/d/KYA061215.txt"},
      {"/d/KYA061215.TXT", "/d/KYA061215.txt"},
      {"/d/KYA.gz", "/d/KY.txt"},
      {"/d/KYA", "/d.txt"},
      {"KY", ".txt"},
      {"", ".txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFileFor(c.chosen), c.want) << c.chosen;
}

TEST(PrepareInput, TextChosenDirectlyIsReadAndStays) {
  Sandbox sandbox;
  for (const char* name : {"KYA061215.txt", "KYA061215.TXT", "KYA061215.Txt"}) {
    // CRLF, LF and a lone CR each end a line, and the final CR adds no empty fourth line.
    const auto chosen = sandbox.Write(name, "line 1\r\nline 2\nline 3\r");
    const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
    ASSERT_TRUE(outcome.lines) << name;
    EXPECT_EQ(*outcome.lines, (Lines{"line 1", "line 2", "line 3"}));
    // Where names differ by case, a leftover .txt with the same content could be read in place of
    // the next name and hide a failure.
    std::filesystem::remove(chosen);
  }
}

// A chosen file that is not an archive, whatever its extension, stands for the text beside it.
TEST(PrepareInput, NotAnArchiveReadsTheTextBesideIt) {
  Sandbox sandbox;
  const auto text = sandbox.Write("KYA061215.txt", "beside\r\n");
  // The last content is a bare method name, which isn't enough to make the file an archive.
  for (const std::string content : {"", "plain text, not an archive\r\n", "-lh5-"}) {
    const auto chosen = sandbox.Write("KYA061215.lzh", content);
    const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
    ASSERT_TRUE(outcome.lines) << content;
    EXPECT_EQ(*outcome.lines, Lines{"beside"});
  }
  // With the text gone, the same kind of chosen file must fail, and the error names the text
  // rather than the .lzh.
  std::filesystem::remove(text);
  for (const std::string content : {"", "plain text"}) {
    const auto chosen = sandbox.Write("KYA061215.lzh", content);
    EXPECT_EQ(sandbox.Prepare(chosen, InputKind::Horse).error, CannotOpenText(text)) << content;
  }
}

TEST(PrepareInput, MissingTextNamesTheTextFile) {
  Sandbox sandbox;
  EXPECT_EQ(sandbox.Prepare(sandbox.folder() / "KYA061215.lzh", InputKind::Horse).error,
            CannotOpenText(sandbox.folder() / "KYA061215.txt"));
  EXPECT_EQ(sandbox.Prepare(sandbox.folder() / "KYA061215.TXT", InputKind::Horse).error,
            CannotOpenText(sandbox.folder() / "KYA061215.txt"));
  // A folder by the text's name gives the same error as a missing text.
  std::filesystem::create_directory(sandbox.folder() / "KYA061215.txt");
  EXPECT_EQ(sandbox.Prepare(sandbox.folder() / "KYA061215.lzh", InputKind::Horse).error,
            CannotOpenText(sandbox.folder() / "KYA061215.txt"));
}

// The chosen file's size and checksum, as a fingerprint of it takes them, come with its records:
// of the text itself (read in pieces, so a long one too), of the file that stands for the text
// beside it, of an archive and not of its member.
TEST(PrepareInput, GivesTheChosenFilesSizeAndChecksumAsRead) {
  Sandbox sandbox;
  Bytes large;
  for (int i = 0; large.size() < 1500000; ++i) large += "record " + std::to_string(i) + "\r\n";
  const auto check = [&](const std::filesystem::path& chosen, const Lines& lines) {
    const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
    const auto read = ChecksumFileIfExists(test::PathBytes(chosen));
    ASSERT_TRUE(outcome.lines && read) << chosen;
    EXPECT_EQ(*outcome.lines, lines) << chosen;
    EXPECT_EQ(outcome.inputSize, read->size) << chosen;
    EXPECT_EQ(outcome.inputChecksum, read->checksum) << chosen;
  };
  check(sandbox.Write("KYA061215.txt", large), SplitLines(large));
  check(sandbox.Write("KYA061215.txt", ""), Lines{});
  sandbox.Write("KYA061215.txt", "beside\r\n");
  check(sandbox.Write("KYA061215.lzh", "not an archive"), Lines{"beside"});
  std::filesystem::remove(sandbox.folder() / "KYA061215.txt");
  std::filesystem::remove(sandbox.folder() / "KYA061215.lzh");
  const auto member = test::ReadAll(test::kFixtures / "KYA061215.txt");
  check(sandbox.Copy("h2_lh5/KYA061215.lzh", "KYA061215.lzh"), SplitLines(member));
}

// A name of fewer than four bytes still names a TextFile by dropping four bytes of the path.
TEST(PrepareInput, ShortNameReadsTheTextItsPathNames) {
  Sandbox sandbox;
  // Dropping "/KYA" from root/a/b/KYA leaves root/a/b, hence b.txt one level above the chosen
  // folder.
  test::WriteAll(sandbox.root() / "a" / "b.txt", "short\r\n");
  const auto outcome = sandbox.Prepare(sandbox.folder() / "KYA", InputKind::Horse);
  ASSERT_TRUE(outcome.lines);
  EXPECT_EQ(*outcome.lines, Lines{"short"});
  // Here "b/OZ" goes, which leaves root/a/ and so a file named just ".txt".
  EXPECT_EQ(sandbox.Prepare(sandbox.folder() / "OZ", InputKind::Odds).error,
            CannotOpenText(sandbox.root() / "a" / ".txt"));
}

// A refusal looks at nothing but the name: not even a damaged archive is opened.
TEST(PrepareInput, RefusalReadsNothing) {
  Sandbox sandbox;
  const auto chosen = sandbox.Copy("truncated/KYA061215.lzh", "KYA061215.lzh");
  for (const auto kind :
       {InputKind::Odds, InputKind::Information, InputKind::Results, InputKind::PreRace}) {
    const auto outcome = sandbox.Prepare(chosen, kind);
    EXPECT_TRUE(outcome.refused);
    EXPECT_FALSE(outcome.error);
  }
  // The accepted kind does fail on this archive, so the refusals above can't have come from
  // reading it.
  EXPECT_TRUE(sandbox.Prepare(chosen, InputKind::Horse).error);
}

}  // namespace
}  // namespace orvane
