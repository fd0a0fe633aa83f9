#pragma once
// One run of an import command on a chosen file: what the window and orvane-cli both call.
#include "convert/data_folder.h"
#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

enum class CommandOutcome { Completed, Refused };

struct CommandResult {
  CommandOutcome outcome;
  Bytes message;  // CP932: "処理が終わりました。" or the kind's refusal message
};

// Preamble, then the kind's importer or the odds converter, with every file of the data folder
// read and written through one DataFolderTransaction (RunInDataFolder): the folder stays locked
// for the whole run, and the files are written once at the end. A comment file that another
// program changed since the run read it is not overwritten: the run is done again on the files as
// they are now, so that the other program's change is kept and the import applied over it, as a
// run started just afterwards would.
//
// Throws Error: the caller shows its text; no completion message is due. After an error in a
// record the files are those of the saves before it: every meeting left is written as it was
// last left, nothing of the meeting being processed. Running out of memory throws Error
// (msg::OutOfMemory); nothing is written when it happens before the commit.
CommandResult RunCommand(InputKind kind, const Bytes& chosenFile, const Settings& settings,
                         const RunOptions& options = {});

}  // namespace orvane
