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

Error Damaged(const Bytes& path) { return Error(msg::Format(msg::DamagedLedger(), path)); }

// The fields of one line of the ledger, with its size read, or nothing when it is not one: four
// fields between tabs, a time of 19 bytes, a size of digits, a checksum of hex digits and a name,
// none empty. In one pass over the line: an update checks every line of a ledger of thousands.
struct LineFields {
  std::string_view when, size, checksum, name;
  std::uint64_t bytes = 0;
};
std::optional<LineFields> FieldsOf(std::string_view line) {
  constexpr std::size_t kWhen = 19;
  if (line.size() > kLedgerLineLimit || line.size() <= kWhen || line[kWhen] != '\t' ||
      line.substr(0, kWhen).find('\t') != std::string_view::npos)
    return std::nullopt;
  const auto run = [&](std::size_t from, auto&& inside) {
    std::size_t end = from;
    while (end < line.size() && inside(line[end])) ++end;
    // Not empty, and a tab after it: any other byte is no byte of the field.
    return end > from && end < line.size() && line[end] == '\t' ? end : std::string_view::npos;
  };
  const std::size_t sizeEnd = run(kWhen + 1, [](char c) { return c >= '0' && c <= '9'; });
  if (sizeEnd == std::string_view::npos) return std::nullopt;
  const std::size_t sumEnd =
      run(sizeEnd + 1, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (sumEnd == std::string_view::npos) return std::nullopt;
  LineFields f{line.substr(0, kWhen), line.substr(kWhen + 1, sizeEnd - kWhen - 1),
               line.substr(sizeEnd + 1, sumEnd - sizeEnd - 1), line.substr(sumEnd + 1)};
  if (f.name.empty() || f.name.find('\t') != std::string_view::npos) return std::nullopt;
  const auto [end, error] = std::from_chars(f.size.data(), f.size.data() + f.size.size(), f.bytes);
  if (error != std::errc() || end != f.size.data() + f.size.size())
    return std::nullopt;  // too large
  return f;
}

Bytes Line(const LedgerEntry& entry) {
  Bytes name = entry.input.name;
  std::ranges::replace_if(
      name, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return entry.when + "\t" + std::to_string(entry.input.size) + "\t" + entry.input.checksum + "\t" +
         name;
}

// Reads the ledger into data and checks it whole, as ReadLedger says: its lines (the header
// first) as views into data, or nothing when there is no ledger. status: what the look at its
// path found there, links not followed. Neither the ledger nor the folder it is in may be a link:
// one would let whoever can write the data folder have another file read, or written over by
// RecordImport.
std::optional<std::vector<std::string_view>> ReadChecked(const Bytes& hostFolder, Bytes& data,
                                                         FileStatus& status) {
  const Bytes path = LedgerPath(hostFolder);
  const auto folder = FinalPath(HistoryFolder(hostFolder));
  if (!folder || *folder != HistoryFolder(hostFolder)) throw Damaged(path);
  const auto final = FinalPathAndStatus(path, status);
  if (!final || *final != path) throw Damaged(path);
  if (status.type == FileType::Missing) return std::nullopt;
  if (status.type != FileType::Regular) throw Damaged(path);
  data = ReadFileBytes(path);
  std::vector<std::string_view> lines = SplitLineViews(data);
  if (lines.empty() || lines.front() != kHeader) throw Damaged(path);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!FieldsOf(lines[i])) throw Damaged(path);
  }
  return lines;
}

}  // namespace

InputFingerprint FingerprintOf(const Bytes& path) {
  // Checksummed as it is read, never held whole: an input is read whole once more by its import.
  const auto read = ChecksumFileIfExists(path);
  if (!read) throw CannotOpenError(path);
  return {NamePart(path), read->size, read->checksum};
}

std::vector<LedgerEntry> ReadLedger(const Bytes& hostFolder) {
  Bytes data;
  FileStatus status;
  const auto lines = ReadChecked(hostFolder, data, status);
  if (!lines) return {};
  std::vector<LedgerEntry> entries;
  entries.reserve(lines->size() - 1);
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const LineFields f = *FieldsOf((*lines)[i]);
    entries.push_back({Bytes(f.when), {Bytes(f.name), f.bytes, Bytes(f.checksum)}});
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

// The lines kept are copied as they are, not made again from their entries: each is written
// as Line would write it, but for a size with leading zeros, which Line would not write.
LedgerUpdate::LedgerUpdate(const Bytes& hostFolder, const LedgerEntry& entry)
    : path_(LedgerPath(hostFolder)), file_(std::make_unique<ReplacementFile>()) {
  Bytes data;
  FileStatus status;
  const auto lines = ReadChecked(hostFolder, data, status);
  const std::size_t old = lines ? lines->size() - 1 : 0;
  const std::size_t dropped = old + 1 > kLedgerKept ? old + 1 - kLedgerKept : 0;
  // The history folder is the program's own: made here when no import has made it yet. A ledger
  // found in it says it is there.
  if (!lines && TypeOf(HistoryFolder(hostFolder)) == FileType::Missing) {
    MakeFolder(HistoryFolder(hostFolder));
    SyncFolder(hostFolder);
  }
  const Bytes added = Line(entry);
  Bytes joined;
  joined.reserve(data.size() + added.size() + kHeader.size() + 4);
  joined += kHeader;
  joined += "\r\n";
  for (std::size_t i = 1 + dropped; i <= old; ++i) {
    const std::string_view line = (*lines)[i];
    // The size, the second field: the line has been checked, so it is there and not empty.
    const std::string_view size = line.substr(line.find('\t') + 1);
    if (size.size() > 1 && size[0] == '0' && size[1] != '\t') {
      const LineFields f = *FieldsOf(line);
      joined += Line({Bytes(f.when), {Bytes(f.name), f.bytes, Bytes(f.checksum)}});
    } else {
      joined += line;
    }
    joined += "\r\n";
  }
  joined += added;
  joined += "\r\n";
  // The look that read the ledger is the one a write of it needs (TargetOfWrite): a ledger is
  // never reached through a link.
  const WriteTarget target{path_, status};
  const bool replaceable =
      status.type == FileType::Missing || (status.type == FileType::Regular && status.writable);
  if (!replaceable) throw CannotCreateError(path_);
  folder_ = FolderPart(target.path);
  flush_.Add(*file_, target, joined, path_);
}

LedgerUpdate::~LedgerUpdate() = default;

void LedgerUpdate::Commit() {
  flush_.Finish();
  if (!file_->ReplaceWithRename() || !SyncFolder(folder_)) throw CannotCreateError(path_);
}

}  // namespace orvane
