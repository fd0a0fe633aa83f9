#include "convert/command.h"

#include <algorithm>
#include <exception>
#include <new>

#include "convert/changes.h"
#include "convert/history.h"
#include "convert/import_ledger.h"
#include "convert/importers.h"
#include "convert/odds.h"
#include "text/checksum.h"
#include "text/error.h"
#include "text/messages.h"

namespace orvane {
namespace {

RunEnd Process(InputKind kind, const PreparedInput& input, const Settings& settings,
               CommentStore& store, const RunControl& control) {
  if (kind == InputKind::Odds)
    return ConvertOdds(input.records, input.chosenName, settings, store, control);
  return ImportFields(input.records, settings, FieldsOf(kind), store, control);
}

// Thrown by the hook before the renames when the commit would leave every file as it is: the
// commit then stops with nothing replaced, which is just what such a run is to do.
struct NothingToReplace {};

bool AllUnchanged(const std::vector<ReplacedFile>& files) {
  return std::ranges::all_of(files, [](const ReplacedFile& file) {
    return file.existed && file.beforeChecksum == file.afterChecksum;
  });
}

// For a dry run, which has no hook: each file saved against the one on disk.
bool AllUnchanged(CommentStore& store, const std::vector<FileChange>& changes) {
  return std::ranges::all_of(changes, [&](const FileChange& change) {
    const SharedBytes before = store.Original(change.path);
    const SharedBytes after = store.LoadShared(change.path);
    return before && after && *before == *after;
  });
}

// The run's input in the import ledger (RunOptions::recordInput), written within the run's
// commit under its lock rather than by a second lock, read and flush of its own afterwards: staged
// while the run's new files go to the disk, and renamed into place once they have replaced the
// old ones, so that the ledger never knows an input whose import did not stand. A run whose
// commit has no hook (it saved no file) records it after the commit, as RecordImport does.
class InputRecord {
 public:
  InputRecord(const Bytes& hostFolder, const PreparedInput& input, const RunOptions& options)
      : host_(hostFolder),
        wanted_(options.recordInput && !options.dryRun && !input.inputChecksum.empty()),
        lockWait_(options.lockWait),
        entry_{{}, {input.chosenName, input.inputSize, input.inputChecksum}} {}

  // The new ledger written and its flush started, for Commit once the files are replaced.
  void Stage() {
    if (!wanted_ || done_) return;
    Attempt([&] {
      entry_.when = ImportedNow(entry_.input).when;
      update_.emplace(host_, entry_);
    });
  }
  void Commit() {
    if (!update_ && !error_) return;
    if (update_) Attempt([&] { update_->Commit(); });
    update_.reset();
    done_ = true;
  }
  // The commit replaced nothing: the run is done again, or stops, and the old ledger stays.
  void Abandon() {
    update_.reset();
    error_.reset();
  }
  // After a completed run: recorded now when its commit did not, under a lock of its own.
  std::optional<Error> Finish() {
    update_.reset();
    if (wanted_ && !done_)
      Attempt([&] { RecordImport(host_, ImportedNow(entry_.input), lockWait_); });
    return error_;
  }

 private:
  // The ledger's own failure does not stop the import: it is reported beside it.
  template <typename Work>
  void Attempt(Work&& work) {
    try {
      work();
    } catch (const Error& e) {
      update_.reset();
      error_ = e;
    } catch (const std::bad_alloc&) {
      update_.reset();
      error_ = Error(msg::OutOfMemory());
    }
  }

  Bytes host_;
  bool wanted_;
  std::chrono::milliseconds lockWait_;
  LedgerEntry entry_;
  std::optional<LedgerUpdate> update_;
  std::optional<Error> error_;
  bool done_ = false;
};

}  // namespace

CommandResult RunCommand(InputKind kind, const Bytes& chosenFile, const Settings& settings,
                         const RunOptions& options) {
  try {
    const PreparedInput input = PrepareInput(chosenFile, kind);
    if (input.refused) return {CommandOutcome::Refused, *KindOf(kind).refusal, {}};
    // A run done again counts afresh: only the attempt that is committed is reported.
    std::vector<FileChange> changes;
    // The records done so far, so that an error can name the record it came from.
    std::size_t recordsDone = 0;
    std::size_t records = 0;
    const auto progress = [&](std::size_t done, std::size_t total) {
      recordsDone = done;
      records = total;
      if (options.progress) options.progress(done, total);
    };
    const RunControl control{progress, options.cancelRequested, options.phaseChanged};
    RunEnd end = RunEnd::Finished;
    bool replacing = false;              // files are about to be replaced: the run is no no-op
    bool dryRunUnchanged = false;        // a dry run, which has no hook, saved every file as it was
    std::exception_ptr stoppedByRecord;  // the Error of a record, which must not be lost
    // The files to be replaced are kept in the history first, so that the run can be taken back;
    // a run that changes nothing has nothing to take back.
    RunOptions withHistory = options;
    Bytes kept;
    KeptHistory keptHistory;  // for the pruning after the renames, as the backup found it
    InputRecord record(settings.hostFolder, input, options);
    // Only a run that is to complete records its input: one stopped by a record's error or on
    // request is not done.
    const auto completing = [&] { return !stoppedByRecord && end == RunEnd::Finished; };
    withHistory.beforeReplacing = [&](const std::vector<ReplacedFile>& files) {
      if (AllUnchanged(files)) {
        if (stoppedByRecord) return;
        // Nothing to replace, but the input was imported all the same.
        if (completing()) {
          record.Stage();
          record.Commit();
        }
        throw NothingToReplace{};
      }
      kept = KeepInHistory(settings.hostFolder, input.chosenName, files, &keptHistory);
      replacing = true;
      if (completing()) record.Stage();
      if (options.beforeReplacing) options.beforeReplacing(files);
    };
    withHistory.replacingAbandoned = [&] {
      record.Abandon();
      ForgetKept(settings.hostFolder, kept);
      kept.clear();
      keptHistory = KeptHistory();
      if (options.replacingAbandoned) options.replacingAbandoned();
    };
    // Pruned once, after the renames of the commit that replaced: a run done again keeps and
    // forgets its other backups without pruning for them.
    withHistory.afterReplacing = [&] {
      record.Commit();
      if (!kept.empty()) TidyHistory(settings.hostFolder, &keptHistory);
      if (options.afterReplacing) options.afterReplacing();
    };
    // A stop that the import took has been answered: what it saved is written. Only a stop asked
    // for after the import ended stops the commit, unless a stop is to write nothing at all.
    withHistory.cancelRequested = [&] {
      return (end != RunEnd::Cancelled || options.stopWritesNothing) && options.cancelRequested &&
             options.cancelRequested();
    };
    RunEnd committed = RunEnd::Finished;
    try {
      committed = RunInDataFolder(settings.hostFolder, withHistory, [&](CommentStore& store) {
        replacing = false;
        ChangeRecorder recorder(store);
        stoppedByRecord = nullptr;
        try {
          end = Process(kind, input, settings, recorder, control);
        } catch (const Error&) {
          stoppedByRecord = std::current_exception();
          changes = recorder.Changes();
          throw;
        }
        // The counts cost a second look at each file unless the import counted as it went: only
        // where they are shown, and for a dry run, which has no other way to tell a no-op.
        if (options.countChanges || options.dryRun) changes = recorder.Changes();
        dryRunUnchanged = options.dryRun && AllUnchanged(store, changes);
      });
    } catch (const NothingToReplace&) {
      // Every file as it was: nothing replaced, nothing kept in the history.
    } catch (const Error& error) {
      // Only the run's own error, thrown again once its saves are written; an error of the
      // commit means the counts are not what is on disk.
      if (!stoppedByRecord || std::current_exception() != stoppedByRecord) throw;
      std::optional<std::size_t> line;
      if (recordsDone < records) line = recordsDone + 1;
      throw RunStopped(error, line, std::move(changes));
    }
    const bool unchanged = options.dryRun ? dryRunUnchanged : !replacing;
    if (!options.countChanges) changes.clear();
    if (committed == RunEnd::Cancelled)
      return {CommandOutcome::Cancelled, msg::CancelledNothingWritten(), {}, true};
    if (end == RunEnd::Cancelled)
      return {CommandOutcome::Cancelled, msg::Cancelled(), changes, unchanged};
    CommandResult result{CommandOutcome::Completed, msg::Completed(), std::move(changes),
                         unchanged};
    result.ledgerError = record.Finish();
    return result;
  } catch (const std::bad_alloc&) {
    throw Error(msg::OutOfMemory());
  }
}

}  // namespace orvane
