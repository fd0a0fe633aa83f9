#include "convert/command.h"

#include "convert/changes.h"
#include "convert/comment_store.h"
#include "convert/importers.h"
#include "convert/odds.h"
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
                         const RunOptions&) {
  const PreparedInput input = PrepareInput(chosenFile, kind);
  if (input.refused) return {CommandOutcome::Refused, *KindOf(kind).refusal, {}};
  DiskCommentStore disk;
  ChangeRecorder recorder(disk);
  Process(kind, input, settings, recorder);
  return {CommandOutcome::Completed, msg::Completed(), recorder.Changes()};
}

}  // namespace orvane
