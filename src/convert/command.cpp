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

void Process(InputKind kind, const PreparedInput& input, const Settings& settings,
             CommentStore& store) {
  switch (kind) {
    case InputKind::Odds: return ConvertOdds(input.lines, input.chosenName, settings, store);
    case InputKind::Horse: return ImportHorseData(input.lines, settings, store);
    case InputKind::Information: return ImportInformationData(input.lines, settings, store);
    case InputKind::Results: return ImportResultsData(input.lines, settings, store);
    case InputKind::PreRace: return ImportPreRaceData(input.lines, settings, store);
  }
}

}  // namespace

CommandResult RunCommand(InputKind kind, const Bytes& chosenFile, const Settings& settings,
                         const RunOptions& options) {
  try {
    const PreparedInput input = PrepareInput(chosenFile, kind);
    if (input.refused) return {CommandOutcome::Refused, *KindOf(kind).refusal, {}};
    // A run done again counts afresh: only the attempt that is committed is reported.
    std::vector<FileChange> changes;
    // The files to be replaced are kept in the history first, so that the run can be taken back.
    RunOptions withHistory = options;
    withHistory.beforeReplacing = [&](const std::vector<ReplacedFile>& files) {
      KeepInHistory(settings.hostFolder, input.chosenName, files);
      if (options.beforeReplacing) options.beforeReplacing(files);
    };
    RunInDataFolder(settings.hostFolder, withHistory, [&](CommentStore& store) {
      ChangeRecorder recorder(store);
      Process(kind, input, settings, recorder);
      changes = recorder.Changes();
    });
    return {CommandOutcome::Completed, msg::Completed(), std::move(changes)};
  } catch (const std::bad_alloc&) {
    throw Error(msg::OutOfMemory());
  }
}

}  // namespace orvane
