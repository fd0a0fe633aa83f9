#pragma once
// What has been imported into a data folder before: one line per input file whose import
// completed, so that a daily run can pass over the files of earlier days (orvane-cli --new).
//
// kLedgerName in the data folder's history folder (history.h), CP932 lines, tab-separated:
//   Orvane imported 1
//   <YYYY-MM-DD HH:MM:SS, local time>  <size in bytes>  <ContentChecksum>  <the file's name>
// An input is known by its size and checksum, not its name: a download saved again under another
// name is the same data, and a file of the same name with other contents (data issued again,
// corrected) is new. The ledger keeps the last kLedgerKept imports.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "convert/data_folder.h"
#include "text/bytes.h"
#include "text/file_system.h"
#include "text/lines.h"

namespace orvane {

inline constexpr std::string_view kLedgerName = "Orvane.imported";
inline constexpr std::size_t kLedgerKept = 10'000;
// No line that this program writes comes near it; a longer one is not a line of a ledger.
inline constexpr std::size_t kLedgerLineLimit = 1024;

// An input file as the ledger knows it.
struct InputFingerprint {
  Bytes name;  // without folder
  std::uint64_t size = 0;
  Bytes checksum;  // ContentChecksum of its bytes
};

struct LedgerEntry {
  Bytes when;  // YYYY-MM-DD HH:MM:SS
  InputFingerprint input;
};

// The fingerprint of the file at path (full path, CP932). Throws Error as ReadFileBytes.
InputFingerprint FingerprintOf(const Bytes& path);

// The imports of the ledger, the oldest first; nothing when there is no ledger yet. The ledger is
// the data folder's own file: one that is a link, is not a regular file, or holds a line that is
// not the ledger's (its header, a field, a line too long) is not trusted. Throws Error
// (msg::DamagedLedger naming the ledger) then, CannotOpenError when it cannot be read.
std::vector<LedgerEntry> ReadLedger(const Bytes& hostFolder);

// The entry of an import of the same input (size and checksum), the latest, or nothing.
std::optional<LedgerEntry> FindImport(const std::vector<LedgerEntry>& ledger,
                                      const InputFingerprint& input);

// The entry of an input imported now.
LedgerEntry ImportedNow(const InputFingerprint& input);

// Adds the entry, under the data folder's lock (waiting up to lockWait, else
// Error msg::FolderBusy): the ledger is read again, its line added, the oldest beyond kLedgerKept
// dropped, and the whole written to a temporary file, flushed and renamed over the old one.
// Throws Error as ReadLedger (a damaged ledger is never rewritten) and CannotCreateError naming
// the ledger when it cannot be written; the old ledger then stays. A name with a tab or line
// break is kept with those as spaces: the name is only shown.
void RecordImport(const Bytes& hostFolder, const LedgerEntry& entry,
                  std::chrono::milliseconds lockWait = kLockWait);

// RecordImport in two steps, for a run that holds the data folder's lock already and records its
// input within its own commit: the new ledger is written under a temporary name beside the old
// one, its write-back started so that it goes to the disk with the run's own files, and only
// once the run's files are replaced is it flushed and renamed over the old one. Destroyed before
// Commit, it leaves the old ledger as it was and removes the temporary file.
class LedgerUpdate {
 public:
  // Reads the ledger and writes the new one, as RecordImport, without the lock (the caller holds
  // it). Throws Error as ReadLedger (a damaged ledger is never rewritten) and CannotCreateError
  // (DiskFullError) naming the ledger when it cannot be written.
  LedgerUpdate(const Bytes& hostFolder, const LedgerEntry& entry);
  ~LedgerUpdate();
  LedgerUpdate(const LedgerUpdate&) = delete;
  LedgerUpdate& operator=(const LedgerUpdate&) = delete;

  // Waits for the new ledger to be on the disk, renames it over the old one and flushes the
  // history folder. Throws CannotCreateError (DiskFullError) naming the ledger; before the rename
  // the old ledger then stays.
  void Commit();

 private:
  Bytes path_;
  Bytes folder_;
  std::unique_ptr<ReplacementFile> file_;
  ReplacementBatch flush_;
};

}  // namespace orvane
