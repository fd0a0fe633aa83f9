#include "convert/command.h"

#include "convert/comment_store.h"
#include "convert/importers.h"
#include "convert/odds.h"
#include "text/messages.h"

namespace orvane {
namespace {

void Process(InputKind kind, const PreparedInput& input, const Settings& settings) {
  DiskCommentStore disk;
  switch (kind) {
    case InputKind::Odds: return ConvertOdds(input.lines, input.chosenName, settings);
    case InputKind::Horse: return ImportHorseData(input.lines, settings, disk);
    case InputKind::Information: return ImportInformationData(input.lines, settings, disk);
    case InputKind::Results: return ImportResultsData(input.lines, settings, disk);
    case InputKind::PreRace: return ImportPreRaceData(input.lines, settings, disk);
  }
}

}  // namespace

CommandResult RunCommand(InputKind kind, const Bytes& chosenFile, const Settings& settings) {
  const PreparedInput input = PrepareInput(chosenFile, kind);
  if (input.refused) return {CommandOutcome::Refused, *KindOf(kind).refusal};
  Process(kind, input, settings);
  return {CommandOutcome::Completed, msg::Completed()};
}

}  // namespace orvane
