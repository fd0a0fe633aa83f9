#include "convert/command.h"

#include <exception>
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
    std::exception_ptr stoppedByRecord;
    // The files to be replaced are kept in the history first, so that the run can be taken back.
    RunOptions withHistory = options;
    withHistory.beforeReplacing = [&](const std::vector<ReplacedFile>& files) {
      KeepInHistory(settings.hostFolder, input.chosenName, files);
      if (options.beforeReplacing) options.beforeReplacing(files);
    };
    try {
      RunInDataFolder(settings.hostFolder, withHistory, [&](CommentStore& store) {
        ChangeRecorder recorder(store);
        stoppedByRecord = nullptr;
        try {
          end = Process(kind, input, settings, recorder, control);
        } catch (const Error&) {
          stoppedByRecord = std::current_exception();
          changes = recorder.Changes();
          throw;
        }
        changes = recorder.Changes();
      });
    } catch (const Error& error) {
      // Only the run's own error, thrown again once its saves are written; an error of the
      // commit means the counts are not what is on disk.
      if (!stoppedByRecord || std::current_exception() != stoppedByRecord) throw;
      std::optional<std::size_t> line;
      if (recordsDone < records) line = recordsDone + 1;
      throw RunStopped(error, line, std::move(changes));
    }
    if (end == RunEnd::Cancelled) return {CommandOutcome::Cancelled, msg::Cancelled(), changes};
    return {CommandOutcome::Completed, msg::Completed(), std::move(changes)};
  } catch (const std::bad_alloc&) {
    throw Error(msg::OutOfMemory());
  }
}

}  // namespace orvane
