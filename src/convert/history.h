#pragma once
// The import history: before an import replaces comment or odds files, what they held is kept in
// the data folder, so that the import can be taken back.
//
// HostFolder + "OrvaneBackup" holds one folder per import, named after its local time and number,
// YYYYMMDD-HHMMSS-N (N one more than the highest number in the history: the number, not the time,
// orders the imports, as a clock may be put back). In it: a copy of every replaced file that
// existed, at its place below the data folder (MDATA/MD065中.DAT; a file that a link leads out of
// the data folder goes to other/1, other/2 ...), and the manifest Orvane.history, written last, so
// that a folder without one is an import whose backup was never finished (its files were not
// replaced) and counts for nothing. The manifest's lines (CP932, tab-separated):
//   Orvane history 1
//   source <chosen file's name>
//   file   <data|other> <existed|absent> <checksum before or -> <checksum of what was written>
//          <copy below the import's folder, or -> <path: below the data folder, or full>
//   undone                                   (once the import has been taken back)
// The history keeps the last kHistoryKept imports; older ones are removed.
#include <string_view>
#include <vector>

#include "convert/data_folder.h"
#include "text/bytes.h"

namespace orvane {

inline constexpr std::string_view kHistoryFolderName = "OrvaneBackup";
inline constexpr std::string_view kManifestName = "Orvane.history";
inline constexpr int kHistoryKept = 30;

// One file an import replaced.
struct HistoryFile {
  Bytes path;            // the file's full path
  bool existed;          // there was a file before the import
  Bytes beforeChecksum;  // ContentChecksum of what it held (empty when there was none)
  Bytes writtenChecksum;
  Bytes copy;  // full path of the copy of what it held (empty when there was none)
};

// One import of the history.
struct HistoryEntry {
  Bytes name;    // the import's folder: YYYYMMDD-HHMMSS-N
  long number;   // N
  Bytes source;  // the name of the file imported
  bool undone = false;
  std::vector<HistoryFile> files;
};

// How the user knows an import: "KYA061217.txt (20261218-101500-1)".
Bytes ImportLabel(const HistoryEntry& entry);

// Keeps the files about to be replaced as a new import of the history, whole (every copy and
// then the manifest written and flushed) before it returns, and then removes the imports beyond
// the last kHistoryKept. Made for RunOptions::beforeReplacing, under the data folder's lock.
// Throws Error (CannotCreateError naming the file of the history that could not be written; a
// path with a line break cannot be kept); the import must then replace nothing. Returns the name
// of the import's folder, for ForgetKept.
Bytes KeepInHistory(const Bytes& hostFolder, const Bytes& source,
                    const std::vector<ReplacedFile>& files);

// Removes the import just kept as name by KeepInHistory, when the run then replaced nothing after
// all (RunOptions::replacingAbandoned): a backup of files that were never replaced would only
// stand in front of the imports before it. Under the data folder's lock, as KeepInHistory.
void ForgetKept(const Bytes& hostFolder, const Bytes& name);

// The finished imports of the history, the newest first. Nothing when there is none; a manifest
// that cannot be read or understood leaves its import out.
std::vector<HistoryEntry> ReadHistory(const Bytes& hostFolder);

struct UndoReport {
  enum class Outcome {
    NothingToUndo,  // no import that has not been taken back
    Restored,       // the files are as they were before the import
    ChangedSince,   // some were changed after the import: nothing was touched
  };
  Outcome outcome = Outcome::NothingToUndo;
  HistoryEntry entry;          // the import taken back, or that would be
  std::vector<Bytes> changed;  // files changed since the import (or gone), in manifest order
};

// What UndoLastImport would find, with nothing touched: the last import not taken back, and
// which of its files were changed after it (Outcome::ChangedSince, or Restored when none were).
UndoReport PlanUndo(const Bytes& hostFolder);

// Takes back the last import not yet taken back, under the data folder's lock: every file it
// replaced gets its content from before the import again, and a file it made is removed; then
// the import is marked undone. A file that is no longer what the import wrote (changed, or gone)
// is reported and nothing at all is touched, unless force is set, when it is put back too. A
// file that is already as it was before the import is left as it is. Throws Error: FolderBusy, or
// CannotOpenError for a copy of the history that cannot be read or is not what was kept (every
// copy is checked before the first file is touched, so nothing is then touched), or the error of
// a file that cannot be written or removed (the files put back before it stay put back, and the
// import is not marked undone).
UndoReport UndoLastImport(const Bytes& hostFolder, bool force);

}  // namespace orvane
