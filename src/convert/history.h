#pragma once
// The import history: before an import replaces comment or odds files, what they held is kept in
// the data folder, so that the import can be taken back.
//
// HostFolder + "OrvaneBackup" holds one folder per import, named after its local time and number,
// YYYYMMDD-HHMMSS-N (N one more than the highest number in the history, at most kMaxImportNumber:
// the number, not the time, orders the imports, as a clock may be put back). In it: a copy of
// every replaced file that existed, at its place below the data folder (MDATA/MD065中.DAT; a file
// reached through a link goes to other/1, other/2 ...), and the manifest Orvane.history, written
// last, so that a folder without one is an import whose backup was never finished (its files were
// not replaced) and counts for nothing. The manifest's lines (CP932, tab-separated, each at most
// kManifestLineLimit bytes):
//   Orvane history 2
//   folder <volume> <identity> <the data folder's path>
//   source <chosen file's name>
//   file   data <existed|absent> <checksum before or -> <checksum of what was written>
//          <copy below the import's folder, or -> <path below the data folder>
//   file   other <existed|absent> <checksum before or -> <checksum written> <copy or ->
//          <path below the data folder that led to it> <volume> <identity> <the file's full path>
//   undone                                   (once the import has been taken back)
// Every path below a folder is relative, without "." or ".." parts. The volume and identity of
// the folder line are the data folder's, so that a history reached from another data folder
// (through a link) is known as that folder's; those of an other line are the folder the file was
// in, so that it is put back only through the same link to the same place. Manifests of version
// 1 (no folder line, full paths in other lines) are shown as damaged, not read: what they name
// cannot be tied to this data folder. A damaged import can be dropped from the history.
//
// The history is reached only through folders opened without following links (folder_handle.h):
// a link found in it is removed as a link, never followed, and a copy must be a regular file in
// its import's folder. Temporary files of the history are made at the top of an import's folder
// (or of the history folder, for an import being dropped) and removed under the lock: all of them
// by the next undo or drop, those at the top of the history folder by the next import too, and
// those in an import's folder when it is pruned.
//
// The history keeps the last kHistoryKept sound imports; older ones, and damaged ones older than
// those, are removed once the history holds more than kHistoryKept imports (TidyHistory).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "convert/data_folder.h"
#include "convert/run_control.h"
#include "text/bytes.h"
#include "text/file_system.h"

namespace orvane {

inline constexpr std::string_view kHistoryFolderName = "OrvaneBackup";
inline constexpr std::string_view kManifestName = "Orvane.history";
inline constexpr int kHistoryKept = 30;
inline constexpr long kMaxImportNumber = 999'999'999;
// Two full paths and some figures: a line that would be longer is not written, and the import
// stops.
inline constexpr std::size_t kManifestLineLimit = 16384;

// One file an import replaced.
struct HistoryFile {
  Bytes path;            // the file's full path
  bool existed = false;  // there was a file before the import
  Bytes beforeChecksum;  // ContentChecksum of what it held (empty when there was none)
  Bytes writtenChecksum;
  Bytes copy;  // full path of the copy of what it held (empty when there was none)
  // A file a link led to: the path below the data folder the import named it by, and the
  // volume and identity of the folder the file was in.
  bool other = false;
  Bytes link;
  FileStamp place;
};

// One import of the history.
struct HistoryEntry {
  Bytes name;    // the import's folder: YYYYMMDD-HHMMSS-N
  long number;   // N
  Bytes source;  // the name of the file imported
  bool undone = false;
  std::vector<HistoryFile> files;
  // Why the import cannot be taken back (a message text), empty when it is sound: its folder or
  // manifest is a link, cannot be read, or is not a manifest of this version.
  Bytes damage;
  // The import belongs to another data folder (a history shared through a link): its path.
  Bytes otherFolder;
};

// Now in local time, as the user reads it, by a strftime format ("%Y%m%d-%H%M%S" names the
// history's folders); unknown when the clock cannot be read.
Bytes LocalTimeNow(const char* format, const char* unknown);

// How the user knows an import: "KYA061217.txt (20261218-101500-1)", or its folder's name alone
// when its manifest could not be read.
Bytes ImportLabel(const HistoryEntry& entry);

// Keeps the files about to be replaced as a new import of the history, whole (every copy and
// then the manifest written and flushed) before it returns; the history is pruned later, once the
// files are replaced (TidyHistory). Made for RunOptions::beforeReplacing, under the data folder's
// lock. A file with a single name is kept by a second name on it (the rename of the import leaves
// it to the history alone); one with more names, which another name could still change, is
// copied. Throws Error (CannotCreateError naming the file or folder of the history that could not
// be made; a path with a line break or tab cannot be kept); the import must then replace nothing.
// Returns the name of the import's folder, for ForgetKept.
// With kept, the history as it found and left it is held there, open, for TidyHistory after the
// same run's commit: under the lock no other run changes it meanwhile, so that it is neither
// opened nor listed again.
struct KeptHistory;
Bytes KeepInHistory(const Bytes& hostFolder, const Bytes& source,
                    const std::vector<ReplacedFile>& files, KeptHistory* kept = nullptr);

// Removes the import just kept as name by KeepInHistory, when the run then replaced nothing after
// all (RunOptions::replacingAbandoned): a backup of files that were never replaced would only
// stand in front of the imports before it. Under the data folder's lock, as KeepInHistory; the
// import's folder is reached through the history folder without following links.
void ForgetKept(const Bytes& hostFolder, const Bytes& name);

// Tidies the history after an import's files were replaced (RunOptions::afterReplacing), under
// the data folder's lock: removes the temporary files at the top of the history folder and
// anything that is no folder in an import's name (a link, removed as a link) and, only when the
// history holds more than kHistoryKept imports, prunes it to the last kHistoryKept sound ones (with
// the damaged ones among them) and removes backups never finished. Throws nothing: what cannot be
// removed now goes with a later run.
// With kept (from KeepInHistory of this run, its import not forgotten since), the history is
// tidied as kept holds it, which is then empty.
void TidyHistory(const Bytes& hostFolder, KeptHistory* kept = nullptr);

struct KeptHistory {
  struct State;  // history.cpp
  std::unique_ptr<State> state;
  KeptHistory();
  ~KeptHistory();
  KeptHistory(KeptHistory&&) noexcept;
  KeptHistory& operator=(KeptHistory&&) noexcept;
};

// The imports of the history, the newest first, damaged ones with their damage. Nothing when
// there is no history folder; throws Error when the data folder is missing (msg::NoDataFolder)
// or the history folder cannot be read (CannotOpenError naming it).
std::vector<HistoryEntry> ReadHistory(const Bytes& hostFolder);

struct UndoReport {
  enum class Outcome {
    NothingToUndo,  // no import that has not been taken back
    Restored,       // the files are as they were before the import
    ChangedSince,   // some were changed after the import: nothing was touched
    Damaged,        // the import cannot be taken back (entry.damage says why): nothing touched
    OtherFolder,    // the import is another data folder's (entry.otherFolder): nothing touched
    Cancelled,      // stopped on request before any file was touched
  };
  Outcome outcome = Outcome::NothingToUndo;
  HistoryEntry entry;          // the import taken back, or that would be
  std::vector<Bytes> changed;  // files changed since the import (or gone), in manifest order
};

// What UndoLastImport would find, with nothing touched: the last import not taken back, and
// which of its files were changed after it (Outcome::ChangedSince, or Restored when none were),
// or that it is damaged or another folder's. Throws as ReadHistory.
UndoReport PlanUndo(const Bytes& hostFolder);

// Takes back the last import not yet taken back, under the data folder's lock: every file it
// replaced gets its content from before the import again, and a file it made is removed; then
// the import is marked undone. A file that is no longer what the import wrote (changed, or gone)
// is reported and nothing at all is touched, unless force is set, when it is put back too. A
// file that is already as it was before the import is left as it is. A file whose place now
// holds a link (or whose link leads elsewhere now) is never written: it is reported as changed,
// and with force the undo stops with msg::UndoThroughLink before touching anything; each file is
// checked so again right before it is written, and one whose place became a link meanwhile stops
// the undo there (CannotCreateError naming it). A copy that
// cannot be read or is not what was kept gives Outcome::Damaged (every copy is checked before
// the first file is touched). control: Enter(Undoing, file) and Report(done, total) per file;
// cancelRequested asked once, when every copy has been checked, before the first file is
// touched. Throws Error: FolderBusy, NoDataFolder, or the error of a file that cannot be written
// or removed (the files put back before it stay put back, and the import is not marked undone).
UndoReport UndoLastImport(const Bytes& hostFolder, bool force, const RunControl& control = {});

// Drops the last import not yet taken back (the one UndoLastImport would take back, damaged or
// another folder's included) from the history, under the data folder's lock, touching no data
// file, so that the imports before it can be taken back. Nothing when there is none. Throws
// Error: FolderBusy, NoDataFolder, CannotOpenError naming the history folder, or
// CannotRemoveError for the import's folder when it cannot be taken out of the history.
std::optional<HistoryEntry> DropLastImport(const Bytes& hostFolder);

}  // namespace orvane
