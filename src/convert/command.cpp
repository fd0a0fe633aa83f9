#include "convert/command.h"

#include <algorithm>
#include <new>

#include "convert/changes.h"
#include "convert/history.h"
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
    return ConvertOdds(input.lines, input.chosenName, settings, store, control);
  return ImportFields(input.lines, settings, FieldsOf(kind), store, control);
}

// Thrown by the hook before the renames when the commit would leave every file as it is: the
// commit then stops with nothing replaced, which is just what such a run is to do.
struct NothingToReplace {};

bool AllUnchanged(const std::vector<ReplacedFile>& files) {
  return std::ranges::all_of(files, [](const ReplacedFile& file) {
    return file.existed && file.beforeChecksum == ContentChecksum(file.after);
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

}  // namespace

CommandResult RunCommand(InputKind kind, const Bytes& chosenFile, const Settings& settings,
                         const RunOptions& options) {
  try {
    const PreparedInput input = PrepareInput(chosenFile, kind);
    if (input.refused) return {CommandOutcome::Refused, *KindOf(kind).refusal, {}};
    // A run done again counts afresh: only the attempt that is committed is reported.
    std::vector<FileChange> changes;
    const RunControl control{options.progress, options.cancelRequested, options.phaseChanged};
    RunEnd end = RunEnd::Finished;
    bool processed = false;  // the run ended without an Error, which must not be lost
    bool unchanged = false;
    // The files to be replaced are kept in the history first, so that the run can be taken back;
    // a run that changes nothing has nothing to take back.
    RunOptions withHistory = options;
    Bytes kept;
    withHistory.beforeReplacing = [&](const std::vector<ReplacedFile>& files) {
      if (AllUnchanged(files)) {
        if (processed) throw NothingToReplace{};
        return;
      }
      kept = KeepInHistory(settings.hostFolder, input.chosenName, files);
      if (options.beforeReplacing) options.beforeReplacing(files);
    };
    withHistory.replacingAbandoned = [&] {
      ForgetKept(settings.hostFolder, kept);
      if (options.replacingAbandoned) options.replacingAbandoned();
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
        processed = false;
        ChangeRecorder recorder(store);
        end = Process(kind, input, settings, recorder, control);
        changes = recorder.Changes();
        processed = true;
        unchanged = changes.empty() || (options.dryRun && AllUnchanged(store, changes));
      });
    } catch (const NothingToReplace&) {
      unchanged = true;
    }
    if (committed == RunEnd::Cancelled)
      return {CommandOutcome::Cancelled, msg::CancelledNothingWritten(), {}, true};
    if (end == RunEnd::Cancelled)
      return {CommandOutcome::Cancelled, msg::Cancelled(), changes, unchanged};
    return {CommandOutcome::Completed, msg::Completed(), std::move(changes), unchanged};
  } catch (const std::bad_alloc&) {
    throw Error(msg::OutOfMemory());
  }
}

}  // namespace orvane
