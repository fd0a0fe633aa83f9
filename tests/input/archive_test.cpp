#include "input/archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "input/prepare.h"
#include "input/sandbox.h"
#include "input/sha256.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

using test::kFixtures;
using test::Sandbox;

const Lines& MemberLines() {
  static const Lines lines = ReadLines(test::PathBytes(kFixtures / "KYA061215.txt"));
  return lines;
}

Bytes CannotOpenText(const std::filesystem::path& path) {
  return msg::Format(msg::CannotOpen(), test::PathBytes(path));
}

// Archives written by jlha (see fixtures/README.md), each holding the member text, chosen under
// the name their folder gives.
TEST(Archive, ReadsTheMemberInMemory) {
  const char* fixtures[] = {
      "h0_lh0",
      "h0_lh5",
      "h0_lh6",
      "h0_lh7",
      "h1_lh0",
      "h1_lh5",
      "h1_lh6",
      "h1_lh7",
      "h2_lh0",
      "h2_lh5",
      "h2_lh6",
      "h2_lh7",
      "member_case",  // stored as kya061215.TXT
      "in_folder_h0",
      "in_folder_h2",
      "several",            // a text, a folder entry and a file in it before the member
      "links_then_member",  // a folder entry and a symbolic link of the member's name before it
  };
  for (const char* fixture : fixtures) {
    Sandbox sandbox;
    const auto chosen =
        sandbox.Copy(std::filesystem::path(fixture) / "KYA061215.lzh", "KYA061215.lzh");
    const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
    ASSERT_TRUE(outcome.lines) << fixture << ": " << FromCp932(outcome.error.value_or(""));
    EXPECT_EQ(*outcome.lines, MemberLines()) << fixture;
  }
}

// The archive is known by its content: any three-letter extension in any case will do.
TEST(Archive, RecognisedByContentNotExtension) {
  for (const char* name : {"KYA061215.LZH", "KYA061215.dat", "KYA061215.Lzh"}) {
    Sandbox sandbox;
    const auto chosen = sandbox.Copy("h2_lh5/KYA061215.lzh", name);
    const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
    ASSERT_TRUE(outcome.lines) << name;
    EXPECT_EQ(*outcome.lines, MemberLines());
  }
}

// liblhasa splits level 0 and 1 names at the 0x5C that ends 表 (95 5C); the stored bytes are
// compared instead.
TEST(Archive, NameWithTrailByte5C) {
  for (const char* fixture : {"sjis_h0", "sjis_h1", "sjis_h2"}) {
    Sandbox sandbox;
    const auto chosen = sandbox.Copy(std::filesystem::path(fixture) / u8"KYA表.lzh", u8"KYA表.lzh");
    ASSERT_EQ(NamePart(test::PathBytes(chosen)), "KYA\x95\x5C.lzh");
    const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
    ASSERT_TRUE(outcome.lines) << fixture;
    EXPECT_EQ(*outcome.lines, MemberLines()) << fixture;
  }
}

// Names with "..", a drive or a root only ever have their last part compared; nothing is written,
// inside the archive's folder or above it.
TEST(Archive, HostileStoredNamesAreOnlyCompared) {
  for (const char* fixture :
       {"dotdot_h0", "drive_h0", "absolute_h1", "dotdot_h2", "name_path_h2"}) {
    Sandbox sandbox;
    const auto chosen =
        sandbox.Copy(std::filesystem::path(fixture) / "KYA061215.lzh", "KYA061215.lzh");
    const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
    ASSERT_TRUE(outcome.lines) << fixture;
    EXPECT_EQ(*outcome.lines, MemberLines()) << fixture;
  }
}

TEST(Archive, NoSoundMemberIsCannotOpen) {
  const char* fixtures[] = {
      "other_name",   // only KYA061216.txt
      "links",        // a folder entry and a symbolic link named KYA061215.txt
      "crc_error",    // stored data with one byte changed
      "damaged_lh5",  // compressed data with one byte changed
      "truncated",    // cut in the member's data
  };
  for (const char* fixture : fixtures) {
    Sandbox sandbox;
    const auto chosen =
        sandbox.Copy(std::filesystem::path(fixture) / "KYA061215.lzh", "KYA061215.lzh");
    EXPECT_EQ(sandbox.Prepare(chosen, InputKind::Horse).error,
              CannotOpenText(sandbox.folder() / "KYA061215.txt"))
        << fixture;
  }
}

// A text beside a damaged archive is not taken instead of the archive's member.
TEST(Archive, DamagedArchiveDoesNotFallBackToTheText) {
  Sandbox sandbox;
  const auto chosen = sandbox.Copy("crc_error/KYA061215.lzh", "KYA061215.lzh");
  sandbox.Write("KYA061215.txt", "stale\r\n");
  EXPECT_EQ(sandbox.Prepare(chosen, InputKind::Horse).error,
            CannotOpenText(sandbox.folder() / "KYA061215.txt"));
}

std::string Contents(const std::filesystem::path& path) { return test::ReadAll(path); }

// Positions worth damaging or cutting at: every byte of the first header and the start of the
// data, then a sample of the data, then the last bytes.
std::vector<std::size_t> Positions(const std::string& archive) {
  std::vector<std::size_t> positions;
  for (std::size_t at = 0; at < archive.size(); at += at < 96 ? 1 : 37) positions.push_back(at);
  for (std::size_t back = 3; back > 0; --back) positions.push_back(archive.size() - back);
  return positions;
}

// Every way of cutting an archive short fails, except dropping only the end-of-archive byte.
TEST(Archive, EveryTruncationFails) {
  for (const char* fixture : {"h0_lh0", "h1_lh5", "h2_lh7"}) {
    const std::string archive = Contents(kFixtures / fixture / "KYA061215.lzh");
    Sandbox sandbox;
    for (const std::size_t size : Positions(archive)) {
      const auto chosen = sandbox.Write("KYA061215.lzh", archive.substr(0, size));
      const auto outcome = sandbox.Prepare(chosen, InputKind::Horse);
      if (size + 1 == archive.size()) {
        EXPECT_EQ(outcome.lines, MemberLines()) << fixture;
      } else {
        EXPECT_TRUE(outcome.error) << fixture << " cut to " << size;
      }
    }
  }
}

// Whatever single byte is damaged, the caller gets either the member exactly or an error: the
// damage may fall where it changes nothing (a time stamp, padding bits), never into the data.
TEST(Archive, DamagedByteNeverReachesTheCaller) {
  for (const char* fixture : {"h0_lh5", "h1_lh0", "h2_lh6"}) {
    const std::string archive = Contents(kFixtures / fixture / "KYA061215.lzh");
    Sandbox sandbox;
    int failed = 0;
    for (const std::size_t at : Positions(archive)) {
      std::string damaged = archive;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
      const auto outcome =
          sandbox.Prepare(sandbox.Write("KYA061215.lzh", damaged), InputKind::Horse);
      if (outcome.error) {
        ++failed;
      } else {
        EXPECT_EQ(outcome.lines, MemberLines()) << fixture << " byte " << at;
      }
    }
    EXPECT_GT(failed, 0) << fixture;
  }
}

// CRC-16/ARC (reflected polynomial 0x8005, starting at 0), the check an LZH header carries for
// its member's data, worked out bit by bit.
std::uint16_t LzhCrc16(std::string_view data) {
  unsigned crc = 0;
  for (const unsigned char c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
  }
  return static_cast<std::uint16_t>(crc);
}

// The stored member of h0_lh0 with other sizes (compressed and original alike) and CRC in its
// level 0 header, and the header checksum to match.
std::string StoredMemberClaiming(std::uint32_t size, std::uint16_t crc) {
  std::string archive = Contents(kFixtures / "h0_lh0" / "KYA061215.lzh");
  const std::size_t headerSize = static_cast<unsigned char>(archive[0]) + 2u;
  for (int i = 0; i < 4; ++i) {
    archive[7 + i] = archive[11 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  const std::size_t crcAt = 22 + static_cast<unsigned char>(archive[21]);
  archive[crcAt] = static_cast<char>(crc & 0xFF);
  archive[crcAt + 1] = static_cast<char>(crc >> 8);
  unsigned checksum = 0;
  for (std::size_t i = 2; i < headerSize; ++i) checksum += static_cast<unsigned char>(archive[i]);
  archive[1] = static_cast<char>(checksum & 0xFF);
  return archive;
}

// A header may claim any size. This one claims a stored member of 256 MiB + 1 zero bytes, and the
// file holds them (sparse), with their CRC (0): only the bound stops it.
TEST(Archive, MemberAboveTheBoundIsRefused) {
  const auto size = static_cast<std::uint32_t>(kMaxMemberSize + 1);
  const std::string archive = StoredMemberClaiming(size, 0);
  const std::size_t headerSize = static_cast<unsigned char>(archive[0]) + 2u;
  Sandbox sandbox;
  const auto chosen = sandbox.Write("KYA061215.lzh", archive.substr(0, headerSize));
  std::filesystem::resize_file(chosen, headerSize + size + 1);
  // Said as such, naming the archive and the member, not as an archive that cannot be opened.
  EXPECT_EQ(sandbox.Prepare(chosen, InputKind::Horse).error,
            MemberTooLargeError(*BytesFromPath(chosen), "KYA061215.txt").Text());
}

// The file ends right after the stored data, which matches the CRC, but the header claims one
// byte more: the count alone shows that the member is cut short.
TEST(Archive, MemberShorterThanItsHeaderIsRefused) {
  const std::string member = Contents(kFixtures / "KYA061215.txt");
  const std::string archive =
      StoredMemberClaiming(static_cast<std::uint32_t>(member.size() + 1), LzhCrc16(member));
  Sandbox sandbox;
  const auto chosen = sandbox.Write("KYA061215.lzh", archive.substr(0, archive.size() - 1));
  EXPECT_EQ(sandbox.Prepare(chosen, InputKind::Horse).error,
            CannotOpenText(sandbox.folder() / "KYA061215.txt"));
}

// The CRC that the archives made above carry, against values worked out apart from this code, so
// that the member cut short above is refused for its byte count and not for a wrong CRC.
TEST(Archive, LzhCrc16) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view data;
    std::uint16_t crc;
  } cases[] = {
      {"123456789", 0xBB3D},  // the standard check value
      {"123456788", 0x7BFC},  // the last bit flipped
      {"12345678", 0x3C9D},   // without its last byte
      {"9", 0x12C0},          // its last byte alone
      {"", 0x0000},
      {"\0\0"sv, 0x0000},  // zeros keep the CRC at 0, so the length is checked beside it
  };
  for (const auto& c : cases) EXPECT_EQ(LzhCrc16(c.data), c.crc) << testing::PrintToString(c.data);
}

// Archives made by many real archivers on many systems, each holding KYA061215.txt; the manifest
// gives the size and SHA-256 of the member's bytes (corpus/README.md says where they come from).
TEST(Archive, RealArchiverCorpus) {
  const std::filesystem::path corpus = ORVANE_TEST_DATA "/corpus";
  const auto before = test::Files(corpus, test::Record::Stamps);
  std::ifstream manifest(corpus / "MANIFEST.tsv");
  std::string line;
  ASSERT_TRUE(std::getline(manifest, line)) << "no manifest in " << corpus;
  // Every archive of the folder has its row, so that one added without it is not left unread.
  std::set<std::string> unlisted;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() == ".lzh")
      unlisted.insert(entry.path().lexically_relative(corpus).generic_string());
  }
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string path, tool, method, level, size, sha256;
    std::getline(fields, path, '\t');
    std::getline(fields, tool, '\t');
    std::getline(fields, method, '\t');
    std::getline(fields, level, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, sha256, '\t');
    EXPECT_EQ(unlisted.erase(path), 1u) << path << " listed twice, or not there";
    const auto member = ExtractArchive(test::PathBytes(corpus / path), "KYA061215.txt");
    if (!member) {
      ADD_FAILURE() << path << " (" << method << ", level " << level << ") not read";
      continue;
    }
    EXPECT_EQ(member->size(), std::stoull(size)) << path;
    EXPECT_EQ(test::Sha256Hex(*member), sha256)
        << path << " (" << method << ", level " << level << ")";
  }
  EXPECT_TRUE(unlisted.empty()) << "not in the manifest: " << testing::PrintToString(unlisted);
  EXPECT_EQ(test::Files(corpus, test::Record::Stamps), before);
}

}  // namespace
}  // namespace orvane
