// The odds converter on any chosen name and any records, writing into a scratch host folder. A
// run either writes exactly one file, HDATA/OD<name bytes 3-8>.CSV with one line per runner of
// every record, or writes nothing at all; no other file, temporary or elsewhere, is ever left.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "convert/data_folder.h"
#include "convert/odds.h"
#include "fuzz/support.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/integer.h"
#include "text/lines.h"

namespace orvane {
namespace {

constexpr int kFields = 37;

void CheckLines(const Lines& records, const Lines& written) {
  std::size_t runners = 0;
  bool commas = false;
  for (const auto& record : records) {
    runners += static_cast<std::size_t>(std::max(0, ParseInt(Columns(record, 9, 10))));
    commas = commas || record.find(',') != Bytes::npos;
  }
  FUZZ_CHECK(written.size() == runners);
  if (commas) return;
  for (const auto& line : written) {
    FUZZ_CHECK(std::count(line.begin(), line.end(), ',') == kFields - 1);
    FUZZ_CHECK(line.size() >= 5 && line.compare(line.size() - 5, 5, ",0900") == 0);
  }
}

}  // namespace
}  // namespace orvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  const auto parts = fuzz::Sections(fuzz::AsView(data, size));
  const Bytes chosenName(fuzz::SectionOr(parts, 0));
  const Lines records = SplitLines(fuzz::SectionOr(parts, 1));

  const auto& scratch = fuzz::ScratchFolder();
  fuzz::EmptyScratchFolder();
  const auto host = scratch / "host";
  std::filesystem::create_directories(host / "HDATA");
  Settings settings;
  SetDefaultSettings(settings, "/start/");
  settings.hostFolder = host.string() + kPathSeparator;

  bool written = true;
  try {
    DataFolderTransaction transaction(settings.hostFolder, {});
    ConvertOdds(records, chosenName, settings, transaction);
    transaction.Commit();
  } catch (const Error& e) {
    FUZZ_CHECK(!e.Text().empty());
    written = false;
  }
  const auto files = fuzz::FilesUnder(scratch);
  if (!written) {
    FUZZ_CHECK(files.empty());
    return 0;
  }
  FUZZ_CHECK(files.size() == 1);
  FUZZ_CHECK(files[0] == PathFromBytes(OddsFilePath(settings.hostFolder, chosenName)));
  FUZZ_CHECK(files[0].parent_path() == host / "HDATA");
  CheckLines(records, SplitLines(fuzz::ReadRaw(files[0])));
  return 0;
}
