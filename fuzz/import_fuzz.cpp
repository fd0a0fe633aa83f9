// One comment importer (chosen by ORVANE_FUZZ_IMPORTER) on any records, any layouts and any
// existing comment files, through the memory store. Input: layout bytes, NUL, the ZARN file, then
// NUL-separated existing files: prediction and result file of the first meeting, of the second...
//
// After a run that completes, for every comment file the meetings touched:
//   - lines of horses not in the input are all still there, in their old order, before the rest;
//   - every line that is new starts with a horse key of the input and the file's kind digit, and
//     its comment is not 60 blanks;
//   - the file grew by at most one line per record;
// and every file written lies directly in HostFolder/MDATA.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <unordered_map>

#include "convert/comment_file.h"
#include "convert/comment_store.h"
#include "convert/importers.h"
#include "fuzz/support.h"
#include "text/error.h"
#include "text/lines.h"

namespace orvane {
namespace {

const Bytes kHost = "/h/";
constexpr CommentKind kKinds[] = {CommentKind::Prediction, CommentKind::Result};
constexpr char kDigits[] = {'0', '1'};

struct Importer {
  InputKind kind;
  RunEnd (*run)(const Lines&, const Settings&, CommentStore&, const RunControl&);
};

constexpr Importer kImporters[] = {
    {InputKind::Horse, ImportHorseData},
    {InputKind::Information, ImportInformationData},
    {InputKind::Results, ImportResultsData},
    {InputKind::PreRace, ImportPreRaceData},
};
constexpr Importer kImporter = kImporters[ORVANE_FUZZ_IMPORTER];

// One byte per layout of the importer's items: the top bit enables it, the rest is its position,
// a little before the comment to a little beyond its end.
Settings SettingsFrom(std::string_view control) {
  Settings settings;
  SetDefaultSettings(settings, kHost);
  const auto fields = FieldsOf(kImporter.kind);
  std::size_t next = 0;
  for (const auto& row : fields) {
    for (const auto kind : kKinds) {
      if (next >= control.size()) return settings;
      const auto byte = static_cast<unsigned char>(control[next++]);
      auto& layout = settings.Layout(row.item, kind);
      layout.enabled = (byte & 0x80) != 0;
      layout.frontPos = static_cast<std::int32_t>(byte & 0x7F) - 8;
    }
  }
  return settings;
}

// What one comment file should look like after the run.
struct FileCheck {
  Lines before;
  char digit = '0';
  std::set<Bytes> horses;  // the horse keys of the input whose meeting names this file
  std::size_t records = 0;
};

Bytes KeyOf(std::string_view line) { return Bytes(line.substr(0, kHorseKeyBytes)); }

bool IsNewLineOf(const FileCheck& check, const Bytes& line) {
  for (const auto& horse : check.horses) {
    if (line.size() > horse.size() && line.compare(0, horse.size(), horse) == 0 &&
        line[horse.size()] == check.digit) {
      return line.substr(horse.size() + 1) != Bytes(kCommentWidth, ' ');
    }
  }
  return false;
}

void CheckFile(const FileCheck& check, const Lines& after) {
  std::set<Bytes> keys;
  for (const auto& horse : check.horses) keys.insert(KeyOf(horse));
  Lines keptBefore;
  Lines keptAfter;
  for (const auto& line : check.before) {
    if (!keys.count(KeyOf(line))) keptBefore.push_back(line);
  }
  for (const auto& line : after) {
    if (!keys.count(KeyOf(line))) keptAfter.push_back(line);
  }
  FUZZ_CHECK(keptAfter.size() >= keptBefore.size());
  FUZZ_CHECK(std::equal(keptBefore.begin(), keptBefore.end(), keptAfter.begin()));

  std::unordered_map<Bytes, int> old;
  for (const auto& line : check.before) ++old[line];
  for (const auto& line : after) {
    if (old[line] > 0) {
      --old[line];
      continue;
    }
    FUZZ_CHECK(IsNewLineOf(check, line));
  }
  FUZZ_CHECK(after.size() <= check.before.size() + check.records);
}

void CheckWrittenPaths(const MemoryCommentStore& store) {
  const Bytes folder = kHost + "MDATA/";
  for (const auto& path : store.saves) {
    FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0);
    for (const unsigned char c : path.substr(folder.size())) {
      FUZZ_CHECK(c != '/' && c != '\\' && c >= 0x20 && c != 0x7F);
    }
  }
}

}  // namespace
}  // namespace orvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  const auto parts = fuzz::Sections(fuzz::AsView(data, size));
  const Settings settings = SettingsFrom(fuzz::SectionOr(parts, 0));
  const Lines records = SplitLines(fuzz::SectionOr(parts, 1));

  // The existing files go to the meetings in the order the records first name them.
  MemoryCommentStore store;
  std::map<Bytes, FileCheck> checks;
  std::size_t nextPart = 2;
  for (const auto& record : records) {
    const Bytes key = Columns(record, 1, kMeetingKeyBytes);
    if (key.empty() || !IsSafeMeetingKey(key)) continue;
    for (int k = 0; k < 2; ++k) {
      Bytes path;
      try {
        path = CommentFilePath(kHost, kKinds[k], key);
      } catch (const Error&) {
        break;
      }
      auto [check, added] = checks.try_emplace(path);
      if (added) {
        check->second.digit = kDigits[k];
        if (nextPart < parts.size()) {
          store.files[path] = Bytes(parts[nextPart]);
          check->second.before = SplitLines(parts[nextPart]);
        }
        ++nextPart;
      }
      check->second.horses.insert(Columns(record, 1, kHorseKeyBytes));
      ++check->second.records;
    }
  }

  try {
    kImporter.run(records, settings, store, {});
  } catch (const Error& e) {
    FUZZ_CHECK(!e.Text().empty());
    CheckWrittenPaths(store);
    return 0;
  }
  CheckWrittenPaths(store);
  // Records before the first meeting key belong to no file; every other record's files were saved.
  for (const auto& [path, check] : checks) {
    const auto saved = store.files.find(path);
    FUZZ_CHECK(saved != store.files.end());
    CheckFile(check, SplitLines(saved->second));
  }
  return 0;
}
