#pragma once
// One run of an import command on a chosen file: what the window and orvane-cli both call.
#include <cstddef>
#include <optional>
#include <vector>

#include "convert/data_folder.h"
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
  Bytes message;  // CP932: "処理が終わりました。", the kind's refusal message or msg::Cancelled
  // One per file written, in write order; empty unless RunOptions::countChanges.
  std::vector<FileChange> changes;
  // Every file the run wrote came out byte for byte as it was (or the run wrote none): nothing
  // was replaced and no import was kept in the history. A dry run says what a real run would.
  bool unchanged = false;
  // With RunOptions::recordInput, why the completed run's input could not be recorded in the
  // ledger (a damaged ledger, one that cannot be written): the import stands all the same.
  std::optional<Error> ledgerError = std::nullopt;
};

// The error that stopped an import in the middle of its input, thrown once what the import had
// saved before it is written: its text is the error's own, unchanged, so that a caller that
// shows only that sees what it always saw; a caller that tells what happened to the data finds
// the record and the files here.
class RunStopped : public Error {
 public:
  RunStopped(const Error& error, std::optional<std::size_t> line, std::vector<FileChange> changes)
      : Error(error), line_(line), changes_(std::move(changes)) {}
  // The record it stopped at, as the line of the input it is (1 for the first); nothing when it
  // stopped after the last record, while the files were put together.
  const std::optional<std::size_t>& Line() const { return line_; }
  // What the run wrote before the error, one per file, in write order (ChangeLine, changes.h).
  const std::vector<FileChange>& Changes() const { return changes_; }

 private:
  std::optional<std::size_t> line_;
  std::vector<FileChange> changes_;
};

// Preamble, then the kind's importer or the odds converter, with every file of the data folder
// read and written through one DataFolderTransaction (RunInDataFolder): the folder stays locked
// for the whole run, and the files are written once at the end. A comment file that another
// program changed since the run read it is not overwritten: the run is done again on the files as
// they are now, so that the other program's change is kept and the import applied over it, as a
// run started just afterwards would. RunOptions (data_folder.h) holds what the caller may ask of
// the run. Before the first file is replaced, what every file to be replaced held is kept in the
// data folder's import history (KeepInHistory, history.h), whole; when that fails, nothing is
// replaced and its error is thrown. A run after which every file would be byte for byte as before
// replaces nothing and keeps no history entry (CommandResult::unchanged), so that importing a file
// again leaves the history of the real imports as it was. A dry run keeps nothing. A run stopped
// through RunOptions::cancelRequested while it imports writes what it had saved (kept in the
// history like any other run), reports it in changes and ends with CommandOutcome::Cancelled and
// msg::Cancelled; a stop asked for once the import has ended and the commit writes replaces
// nothing, keeps nothing in the history, and ends with CommandOutcome::Cancelled,
// msg::CancelledNothingWritten and no changes, and so does a stop during the import with
// RunOptions::stopWritesNothing. With RunOptions::recordInput a completed run records its input
// (PreparedInput::inputSize and inputChecksum) in the data folder's import ledger
// (import_ledger.h) under the run's own lock: put in place once the files are replaced, or in the
// commit that finds nothing to replace (a run that saved no file at all records it afterwards,
// under a lock of its own); a ledger that cannot be read or written leaves the import standing
// and is said in CommandResult::ledgerError.
//
// Throws Error: the caller shows its text; no completion message is due. After an error in a
// record the files are those of the saves before it: every meeting left is written as it was
// last left, nothing of the meeting being processed; the error is then a RunStopped, with the
// line of that record and what was written (kept in the history like any other run). An error
// before the run reads its first record (the input, the lock) or of the commit itself is thrown
// as it is. Running out of memory throws Error
// (msg::OutOfMemory); nothing is written when it happens before the commit.
CommandResult RunCommand(InputKind kind, const Bytes& chosenFile, const Settings& settings,
                         const RunOptions& options = {});

}  // namespace orvane
