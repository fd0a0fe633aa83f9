#include "convert/import_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "convert/history.h"
#include "support/temp_dir.h"
#include "text/checksum.h"
#include "text/error.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

fs::path LedgerFile(const TempDir& dir) {
  return dir.path() / std::string(kHistoryFolderName) / std::string(kLedgerName);
}

InputFingerprint Input(const Bytes& name, std::string_view contents) {
  return {name, contents.size(), ContentChecksum(contents)};
}

TEST(ImportLedger, KnowsAnInputByItsContentsWhateverItsName) {
  TempDir dir;
  EXPECT_TRUE(ReadLedger(dir.folder()).empty());  // no history folder yet
  RecordImport(dir.folder(), ImportedNow(Input("KYA061217.lzh", "day one")));
  RecordImport(dir.folder(), ImportedNow(Input("TY061217.txt", "day one, later")));
  const auto ledger = ReadLedger(dir.folder());
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[0].input.name, "KYA061217.lzh");
  EXPECT_EQ(ledger[0].input.size, 7u);
  EXPECT_EQ(ledger[0].when.size(), 19u);  // YYYY-MM-DD HH:MM:SS

  const auto renamed = FindImport(ledger, Input("KYA061217(1).lzh", "day one"));
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->input.name, "KYA061217.lzh");
  EXPECT_FALSE(FindImport(ledger, Input("KYA061217.lzh", "day one, issued again")));
  EXPECT_FALSE(FindImport(ledger, Input("KYA061217.lzh", "day 0ne")));  // same size
  EXPECT_TRUE(ReadAll(LedgerFile(dir)).starts_with("Orvane imported 1\r\n"));
}

TEST(ImportLedger, KeepsTheLastImportsOnly) {
  TempDir dir;
  fs::create_directory(dir.path() / std::string(kHistoryFolderName));
  std::string full = "Orvane imported 1\r\n";
  for (std::size_t i = 0; i < kLedgerKept; ++i)
    full += "2026-12-01 07:30:00\t" + std::to_string(i) + "\t0123456789abcdef\tKYA" +
            std::to_string(i) + ".txt\r\n";
  WriteAll(LedgerFile(dir), full);
  RecordImport(dir.folder(), ImportedNow(Input("newest.txt", "new")));
  const auto ledger = ReadLedger(dir.folder());
  ASSERT_EQ(ledger.size(), kLedgerKept);
  EXPECT_EQ(ledger.front().input.name, "KYA1.txt");
  EXPECT_EQ(ledger.back().input.name, "newest.txt");
}

// An update writes the lines it keeps as their entries would be written: as they are, with CR LF
// after each, but for a size with leading zeros, which comes back without them.
TEST(ImportLedger, AnUpdateWritesTheOldLinesAsTheirEntries) {
  TempDir dir;
  fs::create_directory(dir.path() / std::string(kHistoryFolderName));
  WriteAll(LedgerFile(dir),
           "Orvane imported 1\r\n"
           "2026-12-01 07:30:00\t7\t0a\tKYA 1.txt\n"
           "2026-12-02 07:30:00\t007\t0b\tKYA2.txt\r"
           "2026-12-03 07:30:00\t0\t0c\tKYA3.txt");
  RecordImport(dir.folder(), {"2026-12-04 07:30:00", Input("TY061217.txt", "x")});
  EXPECT_EQ(ReadAll(LedgerFile(dir)),
            "Orvane imported 1\r\n"
            "2026-12-01 07:30:00\t7\t0a\tKYA 1.txt\r\n"
            "2026-12-02 07:30:00\t7\t0b\tKYA2.txt\r\n"
            "2026-12-03 07:30:00\t0\t0c\tKYA3.txt\r\n"
            "2026-12-04 07:30:00\t1\t" +
                ContentChecksum("x") + "\tTY061217.txt\r\n");
}

// A ledger that is not as this program writes it is not trusted, and never written over.
TEST(ImportLedger, ADamagedLedgerIsAnErrorNamingIt) {
  const std::string line = "2026-12-01 07:30:00\t7\t0123456789abcdef\tKYA061217.lzh\r\n";
  const std::string header = "Orvane imported 1\r\n";
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"another header", "Orvane imported 2\r\n" + line},
      {"three fields", header + "2026-12-01 07:30:00\t7\t0123456789abcdef\r\n"},
      {"a size that is no number", header + "2026-12-01 07:30:00\t7x\t0123456789abcdef\tK\r\n"},
      {"a checksum that is no hex", header + "2026-12-01 07:30:00\t7\tXYZ\tK\r\n"},
      {"a short time", header + "2026-12-01\t7\t0123456789abcdef\tK\r\n"},
      {"a tab in the time", header + "2026-12-01\t07:30:00\t7\t0123456789abcdef\tK\r\n"},
      {"five fields", header + "2026-12-01 07:30:00\t7\t0123456789abcdef\tK\tL\r\n"},
      {"an empty name", header + "2026-12-01 07:30:00\t7\t0123456789abcdef\t\r\n"},
      {"an empty size", header + "2026-12-01 07:30:00\t\t0123456789abcdef\tK\r\n"},
      {"an empty checksum", header + "2026-12-01 07:30:00\t7\t\tK\r\n"},
      {"a size beyond 64 bits",
       header + "2026-12-01 07:30:00\t18446744073709551616\t0123456789abcdef\tK\r\n"},
      {"a line too long", header + line + "2026-12-01 07:30:00\t7\t0123456789abcdef\t" +
                              std::string(kLedgerLineLimit, 'K') + "\r\n"},
  };
  for (const auto& [what, contents] : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    fs::create_directory(dir.path() / std::string(kHistoryFolderName));
    WriteAll(LedgerFile(dir), contents);
    const Bytes message = msg::Format(msg::DamagedLedger(), LedgerFile(dir).string());
    try {
      RecordImport(dir.folder(), ImportedNow(Input("TY061217.txt", "x")));
      ADD_FAILURE() << "recorded";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), message);
    }
    EXPECT_EQ(ReadAll(LedgerFile(dir)), contents);
  }
}

TEST(ImportLedger, ALinkOrAFolderIsNoLedger) {
  TempDir dir;
  const fs::path history = dir.path() / std::string(kHistoryFolderName);
  fs::create_directory(dir.path() / "elsewhere");
  WriteAll(dir.path() / "elsewhere" / "ledger", "Orvane imported 1\r\n");
  std::error_code noLinks;
  fs::create_directory_symlink("elsewhere", history, noLinks);
  if (noLinks) GTEST_SKIP() << "no symbolic links here: " << noLinks.message();
  EXPECT_THROW(ReadLedger(dir.folder()), Error) << "a linked history folder";
  fs::remove(history);
  fs::create_directory(history);
  fs::create_symlink("../elsewhere/ledger", history / std::string(kLedgerName));
  EXPECT_THROW(ReadLedger(dir.folder()), Error) << "a linked ledger";
  EXPECT_THROW(RecordImport(dir.folder(), ImportedNow(Input("TY061217.txt", "x"))), Error);
  EXPECT_EQ(ReadAll(dir.path() / "elsewhere" / "ledger"), "Orvane imported 1\r\n");
  fs::remove(history / std::string(kLedgerName));
  fs::create_directory(history / std::string(kLedgerName));
  EXPECT_THROW(ReadLedger(dir.folder()), Error) << "a folder";
}

}  // namespace
}  // namespace orvane
