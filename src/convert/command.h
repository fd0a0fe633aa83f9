#pragma once
// One run of an import command on a chosen file: what the window and orvane-cli both call.
#include <cstddef>
#include <functional>
#include <vector>

#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

enum class CommandOutcome { Completed, Refused, Cancelled };

// What a run did to one file it wrote, against the file as it was before the run (a file that
// was not there counts as one without lines). Lines are told apart by their first 10 bytes, the
// horse's key, as the comment import finds them:
// - changed: horses that had a line before and whose lines are not the same afterwards (the
//   comment rewritten, or the line gone because the comment came out as 60 blanks);
// - added: horses that had no line before and have one afterwards;
// - kept: lines of the file before that are in it afterwards byte for byte (those of horses the
//   run did not mention, and those that came out as they were).
// An odds file is counted the same way: its lines also begin with the horse's key.
struct FileChange {
  Bytes path;
  int changed = 0;
  int added = 0;
  int kept = 0;
};

struct CommandResult {
  CommandOutcome outcome;
  Bytes message;  // CP932: "処理が終わりました。" or the kind's refusal message
  std::vector<FileChange> changes;  // one per file written, in write order
};

struct RunOptions {
  bool dryRun = false;
  std::function<void(std::size_t done, std::size_t total)> progress;
  std::function<bool()> cancelRequested;  // checked at each change of meeting
};

// Preamble, then the kind's importer or the odds converter. Throws Error: the caller shows its
// text; what was saved before the error stays saved and no completion message is due.
CommandResult RunCommand(InputKind, const Bytes& chosenFile, const Settings&,
                         const RunOptions& = {});

}  // namespace orvane
