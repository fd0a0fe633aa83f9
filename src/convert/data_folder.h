#pragma once
// All the writes of one run into the data folder, as one transaction. What it promises, in one
// place (the parts are named in brackets; each part's header says how it keeps its share):
//
// - One run at a time: the folder is locked for the whole run, against every other run of the
//   program on it (DataFolderLock, data_folder_lock.h).
// - Each file is read from disk at most once, and its stamp and checksum kept; it is written at
//   most once, at the end, with its last contents, in the order of the last saves.
// - Each file is found by its name as on disk, ignoring ASCII case where the exact name is not
//   there (FolderNames, folder_names.h); a link that leads to another owner's file is neither
//   read nor written.
// - A file is replaced, never rewritten in place: a temporary file in its folder, flushed, renamed
//   over it, and then the folder flushed (ReplacementBatch, text/lines.h). A killed run's
//   temporary files are removed before their file is written, and only under the lock
//   (Leftovers, leftovers.h).
// - A file that another program changed since the run read it is never overwritten: the stamps
//   are checked before the hook, the contents and once more the stamps after the flushes, right
//   before the renames; then nothing is replaced and the run is done again (RunInDataFolder).
// - A stop asked for is taken before each new file is written, before each is waited for and
//   once before the renames, with nothing replaced and no temporary file left; from the first
//   rename on the commit finishes (RunOptions::cancelRequested, RunPhase in run_control.h).
// - A file that cannot be written stops the commit there: the files before it are replaced, those
//   after it left as they were, and the error names it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "convert/comment_store.h"
#include "convert/data_folder_lock.h"
#include "convert/folder_names.h"
#include "convert/leftovers.h"
#include "convert/run_control.h"
#include "text/bytes.h"
#include "text/error.h"
#include "text/file_system.h"
#include "text/lines.h"

namespace orvane {

// How long a run waits for another run on the same data folder to end before it gives up. The
// imports of a daily file take milliseconds and the largest files a few seconds, so a run that is
// still busy after this is stuck or far larger than anything a user starts by hand.
inline constexpr std::chrono::milliseconds kLockWait{10'000};

// One file that a commit is about to replace, handed to RunOptions::beforeReplacing.
struct ReplacedFile {
  Bytes path;            // as found on disk (its case; the file a link names)
  bool existed = false;  // there is a file now, which the commit replaces
  // ContentChecksum of that file now (empty when there is none). For a file the run read, that of
  // the bytes it read, which the stamps have just shown to be still on disk.
  Bytes beforeChecksum;
  // ContentChecksum of the new contents, taken as they were written to the temporary file.
  Bytes afterChecksum;
  // The path the run named it by, below the data folder, before any link there was followed.
  Bytes named;
};

struct RunOptions {
  // Everything is read and computed, the folder locked and every file checked as for a real run,
  // but nothing is written, not even a leftover removed.
  bool dryRun = false;
  // Whether CommandResult::changes is filled: only a caller that shows the figures needs them,
  // and a file that the run could not count as it went costs a second read and a compare.
  bool countChanges = true;
  std::chrono::milliseconds lockWait = kLockWait;
  // Called once per commit with every file about to be replaced, after the new files have been
  // written (their flush to the disk under way, so that a backup's own flushes go with it) and
  // before the last check of the files and the renames; a backup can keep the old contents here.
  // Throwing stops the commit with nothing replaced. Not called in a dry run.
  std::function<void(const std::vector<ReplacedFile>&)> beforeReplacing;
  // Called when, after beforeReplacing returned, the commit replaces nothing after all: a file
  // changed during the backup or the flushes (the run is then done again) or a stop was asked.
  // What the hook kept is then the backup of no run.
  std::function<void()> replacingAbandoned;
  // Called once the commit has replaced every file and flushed their folders, when
  // beforeReplacing was called for it, still under the lock: a backup can be tidied here, out of
  // the time between the last check and the renames. Not called when a file failed. Throwing
  // stops the run with that error, the files already replaced.
  std::function<void()> afterReplacing;
  // How far the import is, in records of the input: called as it goes, on the run's thread
  // (RunControl, run_control.h).
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Asked at each change of meeting (by the odds converter before each record); true stops the
  // run there, keeping the meetings saved so far, which are then written as at the end of a run
  // unless the commit is stopped too: it asks again before each new file is written, before each
  // is waited for and once before the renames, and true there stops the commit with nothing
  // replaced and no temporary file left (DataFolderTransaction::Cancelled). From the first rename
  // on it is not asked.
  std::function<bool()> cancelRequested;
  // A stop that the import takes writes nothing either, instead of the meetings saved so far
  // (RunCommand, command.h): a stop from outside the program, which promises that nothing is
  // written before the renames.
  bool stopWritesNothing = false;
  // A completed run records its input in the data folder's import ledger (RunCommand, command.h;
  // import_ledger.h), under the run's own lock. A dry run records nothing.
  bool recordInput = false;
  // The phase the run is in, and the file it is at (RunControl::phaseChanged, run_control.h): the
  // commit enters Saving for each new file it writes, and Replacing once, before the first rename.
  std::function<void(RunPhase phase, const Bytes& file)> phaseChanged;
};

// The store of a run on disk. Its Load and Save work in memory after the first read of a file;
// Commit writes the files. Paths are the program's paths under the host folder; on a file system
// that tells case apart, each part below the host folder ("MDATA", the file name) is the one on
// disk that equals it byte for byte, else the one that equals it ignoring ASCII case, else, for a
// new file, as given. A file reached through a link that leads out of the host folder to what
// another owner has (LinkToAnotherOwner, file_system.h) is neither read nor written: Load and
// Commit throw Error (msg::ForeignLink naming the link).
class DataFolderTransaction final : public CommentStore {
 public:
  // Locks hostFolder for the life of the object, waiting up to options.lockWait; throws Error
  // (msg::FolderBusy) when another run still holds it then. A folder that does not exist or cannot
  // be locked is not locked: nothing can be written into a missing folder anyway (the writes then
  // fail as they would), and the stamps still keep the changes of others.
  DataFolderTransaction(Bytes hostFolder, RunOptions options);

  // The lines last saved to path in this run, or else the file read from disk (the stamp and
  // checksum of its first read are kept for Commit, not its bytes). Throws Error as the readers
  // of lines.h.
  std::optional<Lines> Load(const Bytes& path) override;
  // The same as bytes: the last saved contents, or the file as read.
  std::optional<Bytes> LoadBytes(const Bytes& path) override;
  // The same, the very bytes the transaction keeps of a saved file.
  SharedBytes LoadShared(const Bytes& path) override;
  // The file read again: a run holds only what it saved, and each file it read is read once more
  // when its changes are counted. A file that is no longer as first read (its stamp or checksum, or
  // it cannot be read) gives null and counts as changed, so that Commit has the run done again.
  bool GivesOriginals() const override { return true; }
  SharedBytes Original(const Bytes& path) override;
  // Keeps the lines, joined, as the file's new contents; nothing is written before Commit.
  void Save(const Bytes& path, Lines lines) override;
  void SaveBytes(const Bytes& path, Bytes contents) override;
  // Keeps write, which makes the file's contents when Commit writes it: the blocks go straight
  // into the temporary file, never held whole (a load of the file before then has write make them
  // once more, joined). Nothing is written before Commit, and nothing at all in a dry run. The
  // counts are for a store that reports them; this one does not.
  void SaveStreamed(const Bytes& path, ContentsWriter write,
                    std::optional<SaveCounts> counts) override;

  // Writes every file saved, each once, with its last contents, in the order of the files' last
  // saves: first all new files written (their flushes started); then the stamps of the files that
  // were read are checked; then the hook; then the new files are waited for until all are on the
  // disk; then each file that was read is read again and its checksum compared, which sees also
  // a rewrite in place that kept size and time; then its stamp is checked once more and, straight
  // after, the renames are made, nothing else in between; then each folder is flushed.
  //
  // When a file read in this run has changed on disk since (its bytes, size, time or identity),
  // nothing at all is replaced and the changed files are returned (the caller redoes the run on
  // their new contents). A stop asked for before the renames (RunOptions::cancelRequested) also
  // replaces nothing; Cancelled() then says so. Otherwise returns nothing after writing. A file
  // that cannot be written throws CannotCreateError naming it; the files before it in that order
  // are replaced and those after it are left as they were. Before a file is written, the
  // temporary files of earlier runs for it are removed (only while the lock is held).
  //
  // What is left open: a program that writes into a file between its last stamp check and its
  // rename still loses that write, and so does one that rewrites a file in place between the
  // checksum and the last stamp check keeping its size and its time (within one tick of the
  // clock). The first gap is the time the stamps of the files after it take and the renames up to
  // its own: measured with the bench data (horse data, ext4, Release), at most 0.2 ms at 10^4
  // records (18 files) and 1.8 ms at 10^5 (132 files), the last file's being the longest. Only a
  // lock that the other program honoured too could close it, and the data program takes none.
  std::vector<Bytes> Commit();
  // The last Commit replaced nothing because a stop was asked.
  bool Cancelled() const { return cancelled_; }

  // Forgets every file read and saved, keeping the lock, for a run to start again.
  void Restart();

 private:
  struct Entry {
    bool read = false;  // read from disk in this run: stamp and checksum hold what was read
    FileStatus stamp;   // Missing, or Regular with the stamp
    // ContentChecksum of what was read: the hook gets it from here instead of reading the file
    // again. The bytes are not kept: the run holds only what it saves.
    Bytes checksum;
    bool changedSince = false;  // a later read found the file no longer as first read
    // The last saved contents, joined at once: a run keeps every file it saved until the end,
    // and bytes take less room than lines (and the same time to split again when it comes back).
    // Null when never saved.
    SharedBytes contents;
    // Or, for a file saved streamed, what makes its contents (contents is then null).
    ContentsWriter writer;
    long saved = -1;  // order of the last save, -1 when never saved
  };
  struct Plan;  // the files of one commit, staged (data_folder.cpp)

  std::optional<Bytes> Read(const Bytes& path);
  static SharedBytes Saved(const Entry& entry);
  const Bytes& Trusted(const Bytes& located, bool noLink = false) const;
  WriteTarget TrustedTarget(const Bytes& located) const;
  Plan Stage();
  enum class Check { Stamps, Contents };
  static std::vector<Bytes> Changed(const Plan& plan, Check check);
  bool StopRequested() const;
  void CallHook(const Plan& plan) const;
  static void Replace(const Plan& plan);

  Bytes host_;
  RunOptions options_;
  DataFolderLock lock_;
  std::map<Bytes, Entry> entries_;  // by the program's path
  FolderNames names_;
  Leftovers leftovers_;
  long saves_ = 0;
  bool cancelled_ = false;
};

// How often a run is done again on the new contents of comment files that another program
// changed while it ran, before it stops with msg::ChangedMeanwhile.
inline constexpr int kRunAttempts = 3;

// One run into the data folder: run (an importer or the odds converter) works on a
// DataFolderTransaction, which is then committed, also when run stopped with an Error, which is
// then thrown again. When a comment file read by the run has been changed by another program, the
// run is done again from the start on the files as they are now, up to kRunAttempts times in all
// (each attempt enters RunPhase::Importing first); then it stops with msg::ChangedMeanwhile naming
// the file, with nothing written. Returns RunEnd::Cancelled when the commit was stopped on request
// with nothing replaced (an Error of the run is then dropped: nothing was written for it), else
// RunEnd::Finished.
RunEnd RunInDataFolder(const Bytes& hostFolder, const RunOptions& options,
                       const std::function<void(CommentStore&)>& run);

}  // namespace orvane
