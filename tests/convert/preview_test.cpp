#include "convert/preview.h"

#include <gtest/gtest.h>

#include <set>

#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

// The horses as the lines of the whole text give them: each key once, in the order of its first
// record, with its name (columns 19-54 without trailing blanks).
std::vector<std::pair<Bytes, Bytes>> HorsesOfLines(const Lines& lines) {
  std::vector<std::pair<Bytes, Bytes>> horses;
  std::set<Bytes> seen;
  for (const Bytes& line : lines) {
    const Bytes key = line.substr(0, 10);
    if (!seen.insert(key).second) continue;
    Bytes name = line.size() > 18 ? line.substr(18, 36) : Bytes();
    name.erase(name.find_last_not_of(' ') + 1);
    horses.emplace_back(key, name);
  }
  return horses;
}

Bytes Record(std::string_view key, std::string_view name) {
  Bytes record = Bytes(key) + "12345678" + Bytes(name);
  record.resize(60, ' ');
  return record + "tail";
}

// A line padded so that the next line break falls on the last byte of the first piece read.
Bytes UpToPiece(std::size_t piece, std::size_t breakBytes) {
  return Record("0599311209", "pad") + Bytes(piece - 64 - breakBytes, 'x');
}

// The file read piece by piece gives the horses and records that its lines give, whatever ends
// its lines and wherever a piece ends.
TEST(RealDataFileTest, GivesTheHorsesAndRecordsOfTheLines) {
  const std::size_t piece = std::size_t{1} << 20;
  struct Case {
    const char* name;
    Bytes text;
  };
  const Bytes a = Record("0599311201", "Horse A");
  const Bytes b = Record("0599311202", "Horse B");
  const Case cases[] = {
      {"CR LF, LF and CR, no break at the end", a + "\r\n" + b + "\n" + a + "\r" + b},
      {"empty lines and a short one", a + "\r\n\r\n0599\r\n" + b + "\r\n\r\n"},
      {"CR LF across the pieces", UpToPiece(piece, 1) + "\r\n" + a + "\r\n" + b + "\r\n"},
      {"CR at the end of a piece, then a CR", UpToPiece(piece, 1) + "\r\r" + a + "\r\n"},
      {"a record across the pieces", UpToPiece(piece, 40) + "\r\n" + a + "\r\n" + b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const Bytes path = *BytesFromPath(dir.path() / "KYA99312.txt");
    WriteFileBytes(path, c.text);
    const Lines lines = SplitLines(c.text);
    for (const InputKind kind : {InputKind::Horse, InputKind::PreRace}) {
      const std::unique_ptr<RealDataFile> file = RealDataFile::Open(path, kind);
      ASSERT_TRUE(file);
      const auto expected = HorsesOfLines(lines);
      ASSERT_EQ(file->HorseCount(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const HorseEntry horse = file->Horse(i);
        EXPECT_EQ(horse.key, expected[i].first);
        EXPECT_EQ(horse.name, kind == InputKind::PreRace ? Bytes() : expected[i].second);
        Lines records;
        for (const Bytes& line : lines)
          if (line.substr(0, 10) == horse.key) records.push_back(line);
        EXPECT_EQ(file->RecordsOf(horse.key), records);
      }
    }
  }
}

TEST(RealDataFileTest, AStopEndsTheReadAndAMissingFileIsTheImportsError) {
  test::TempDir dir;
  const Bytes path = *BytesFromPath(dir.path() / "KYA99312.txt");
  Lines many(10000, Record("0599311201", "Horse A"));
  WriteLines(path, many);
  RunControl stop;
  stop.cancelRequested = [] { return true; };
  EXPECT_EQ(RealDataFile::Open(path, InputKind::Horse, stop), nullptr);
  const std::unique_ptr<RealDataFile> file = RealDataFile::Open(path, InputKind::Horse);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->RecordsOf("0599311201", stop), std::nullopt);

  const Bytes missing = *BytesFromPath(dir.path() / "KYA99399.lzh");
  try {
    RealDataFile::Open(missing, InputKind::Horse);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Text(), CannotOpenError(*BytesFromPath(dir.path() / "KYA99399.txt")).Text());
  }
}

}  // namespace
}  // namespace orvane
