#include "convert/import_ledger.h"

#include <algorithm>
#include <charconv>

#include "convert/data_folder_lock.h"
#include "convert/history.h"
#include "text/checksum.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/lines.h"
#include "text/messages.h"

namespace orvane {
namespace {

constexpr std::string_view kHeader = "Orvane imported 1";

Bytes HistoryFolder(const Bytes& hostFolder) { return hostFolder + Bytes(kHistoryFolderName); }
Bytes LedgerPath(const Bytes& hostFolder) {
  return HistoryFolder(hostFolder) + kPathSeparator + Bytes(kLedgerName);
}

// Neither the ledger nor the folder it is in may be a link.
bool NoLinkOnTheWay(const Bytes& hostFolder) {
  for (const Bytes& path : {HistoryFolder(hostFolder), LedgerPath(hostFolder)}) {
    const auto final = FinalPath(path);
    if (!final || *final != path) return false;
  }
  return true;
}

Error Damaged(const Bytes& path) { return Error(msg::Format(msg::DamagedLedger(), path)); }

bool IsHexDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// One line of the ledger, or nothing when it is not one.
std::optional<LedgerEntry> ParseLine(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 4 || fields[0].size() != 19 || !IsHexDigits(fields[2]) || fields[3].empty())
    return std::nullopt;
  LedgerEntry entry{Bytes(fields[0]), {Bytes(fields[3]), 0, Bytes(fields[2])}};
  const std::string_view size = fields[1];
  const auto [end, error] =
      std::from_chars(size.data(), size.data() + size.size(), entry.input.size);
  if (size.empty() || error != std::errc() || end != size.data() + size.size()) return std::nullopt;
  return entry;
}

Bytes Line(const LedgerEntry& entry) {
  Bytes name = entry.input.name;
  std::ranges::replace_if(
      name, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return entry.when + "\t" + std::to_string(entry.input.size) + "\t" + entry.input.checksum + "\t" +
         name;
}

}  // namespace

InputFingerprint FingerprintOf(const Bytes& path) {
  // Checksummed as it is read, never held whole: an input is read whole once more by its import.
  const auto read = ChecksumFileIfExists(path);
  if (!read) throw CannotOpenError(path);
  return {NamePart(path), read->size, read->checksum};
}

std::vector<LedgerEntry> ReadLedger(const Bytes& hostFolder) {
  const Bytes path = LedgerPath(hostFolder);
  // A link would let whoever can write the data folder have another file read, or written over
  // by RecordImport.
  if (!NoLinkOnTheWay(hostFolder)) throw Damaged(path);
  const FileType type = TypeOf(path);
  if (type == FileType::Missing) return {};
  if (type != FileType::Regular) throw Damaged(path);
  const Bytes data = ReadFileBytes(path);
  const std::vector<std::string_view> lines = SplitLineViews(data);
  if (lines.empty() || lines.front() != kHeader) throw Damaged(path);
  std::vector<LedgerEntry> entries;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto entry = lines[i].size() <= kLedgerLineLimit ? ParseLine(lines[i]) : std::nullopt;
    if (!entry) throw Damaged(path);
    entries.push_back(*entry);
  }
  return entries;
}

std::optional<LedgerEntry> FindImport(const std::vector<LedgerEntry>& ledger,
                                      const InputFingerprint& input) {
  for (auto it = ledger.rbegin(); it != ledger.rend(); ++it) {
    if (it->input.size == input.size && it->input.checksum == input.checksum) return *it;
  }
  return std::nullopt;
}

LedgerEntry ImportedNow(const InputFingerprint& input) {
  return {LocalTimeNow("%Y-%m-%d %H:%M:%S", "0000-00-00 00:00:00"), input};
}

void RecordImport(const Bytes& hostFolder, const LedgerEntry& entry,
                  std::chrono::milliseconds lockWait) {
  const DataFolderLock lock(hostFolder, lockWait);
  LedgerUpdate(hostFolder, entry).Commit();
}

LedgerUpdate::LedgerUpdate(const Bytes& hostFolder, const LedgerEntry& entry)
    : path_(LedgerPath(hostFolder)), file_(std::make_unique<ReplacementFile>()) {
  std::vector<LedgerEntry> entries = ReadLedger(hostFolder);
  entries.push_back(entry);
  const std::size_t dropped = entries.size() > kLedgerKept ? entries.size() - kLedgerKept : 0;
  // The history folder is the program's own: made here when no import has made it yet.
  if (TypeOf(HistoryFolder(hostFolder)) == FileType::Missing) {
    MakeFolder(HistoryFolder(hostFolder));
    SyncFolder(hostFolder);
  }
  Lines lines{Bytes(kHeader)};
  for (std::size_t i = dropped; i < entries.size(); ++i) lines.push_back(Line(entries[i]));
  const WriteTarget target = TargetOfWrite(path_);
  folder_ = FolderPart(target.path);
  flush_.Add(*file_, target, JoinLines(lines), path_);
}

LedgerUpdate::~LedgerUpdate() = default;

void LedgerUpdate::Commit() {
  flush_.Finish();
  if (!file_->ReplaceWithRename() || !SyncFolder(folder_)) throw CannotCreateError(path_);
}

}  // namespace orvane
