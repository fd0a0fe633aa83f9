// Any bytes as the chosen horse data archive: the member is read in memory or refused, and the
// preamble never writes, deletes or renames a file. The preamble gives the member's lines exactly
// when the archive holds the member, and names the text file in its error when it does not.
#include <cstdint>
#include <filesystem>

#include "fuzz/support.h"
#include "input/archive.h"
#include "input/prepare.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  const auto contents = fuzz::AsView(data, size);
  fuzz::EmptyScratchFolder();
  const auto archive = fuzz::ScratchFolder() / "KYA061215.lzh";
  fuzz::WriteRaw(archive, contents);
  const Bytes path = archive.string();

  const bool isArchive = IsLzhArchive(path);
  const auto member = ExtractArchive(path, "KYA061215.txt");
  FUZZ_CHECK(!member || member->size() <= kMaxMemberSize);
  FUZZ_CHECK(ExtractArchive(path, "kya061215.TXT") == member);

  try {
    const PreparedInput prepared = PrepareInput(path, InputKind::Horse);
    FUZZ_CHECK(!prepared.refused);
    FUZZ_CHECK(isArchive && member &&
               Lines(prepared.records.begin(), prepared.records.end()) == SplitLines(*member));
  } catch (const Error& e) {
    FUZZ_CHECK(!member);
    FUZZ_CHECK(e.Text() == CannotOpenError(TextFileFor(path)).Text());
  }

  const auto files = fuzz::FilesUnder(fuzz::ScratchFolder());
  FUZZ_CHECK(files.size() == 1 && files[0] == archive);
  FUZZ_CHECK(fuzz::ReadRaw(archive) == contents);
  return 0;
}
