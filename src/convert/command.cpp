#include "convert/command.h"

#include <new>

#include "convert/changes.h"
#include "convert/history.h"
#include "convert/importers.h"
#include "convert/odds.h"
#include "text/error.h"
#include "text/messages.h"

namespace orvane {
namespace {

RunEnd Process(InputKind kind, const PreparedInput& input, const Settings& settings,
               CommentStore& store, const RunControl& control) {
  const Lines& lines = input.lines;
  switch (kind) {
    case InputKind::Odds: return ConvertOdds(lines, input.chosenName, settings, store, control);
    case InputKind::Horse: return ImportHorseData(lines, settings, store, control);
    case InputKind::Information: return ImportInformationData(lines, settings, store, control);
    case InputKind::Results: return ImportResultsData(lines, settings, store, control);
    case InputKind::PreRace: return ImportPreRaceData(lines, settings, store, control);
  }
  return RunEnd::Finished;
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
    // The files to be replaced are kept in the history first, so that the run can be taken back.
    RunOptions withHistory = options;
    withHistory.beforeReplacing = [&](const std::vector<ReplacedFile>& files) {
      KeepInHistory(settings.hostFolder, input.chosenName, files);
      if (options.beforeReplacing) options.beforeReplacing(files);
    };
    RunInDataFolder(settings.hostFolder, withHistory, [&](CommentStore& store) {
      ChangeRecorder recorder(store);
      end = Process(kind, input, settings, recorder, control);
      if (options.countChanges) changes = recorder.Changes();
    });
    if (end == RunEnd::Cancelled) return {CommandOutcome::Cancelled, msg::Cancelled(), changes};
    return {CommandOutcome::Completed, msg::Completed(), std::move(changes)};
  } catch (const std::bad_alloc&) {
    throw Error(msg::OutOfMemory());
  }
}

}  // namespace orvane
