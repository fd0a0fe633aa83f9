#include "convert/command.h"

#include <new>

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
    if (input.refused) return {CommandOutcome::Refused, *KindOf(kind).refusal};
    RunInDataFolder(settings.hostFolder, options,
                    [&](CommentStore& store) { Process(kind, input, settings, store); });
    return {CommandOutcome::Completed, msg::Completed()};
  } catch (const std::bad_alloc&) {
    throw Error(msg::OutOfMemory());
  }
}

}  // namespace orvane
