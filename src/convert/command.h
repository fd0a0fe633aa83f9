#pragma once
// One run of an import command on a chosen file: what the window and orvane-cli both call.
#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

enum class CommandOutcome { Completed, Refused };

struct CommandResult {
  CommandOutcome outcome;
  Bytes message;  // CP932: "処理が終わりました。" or the kind's refusal message
};

// Preamble, then the kind's importer or the odds converter. Throws Error: the caller shows its
// text; what was saved before the error stays saved and no completion message is due.
CommandResult RunCommand(InputKind kind, const Bytes& chosenFile, const Settings& settings);

}  // namespace orvane
