#pragma once
// Several files run by one command of the main window: one after the other, in the order given,
// each as its own run exactly as if it had been chosen alone; and the text of the box that
// reports them at the end.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "convert/command.h"
#include "input/prepare.h"
#include "settings/settings.h"

namespace orvane::app {

// One file to run: its path as the dialog or the drop gave it, and the kind of the command that
// chose it, or nothing for a dropped file, which runs by the kind its name gives (KindOfName).
struct FileRun {
  QString path;
  std::optional<InputKind> kind;
};

// The command that runs one file: RunCommand (command.h), or a stand-in with the same contract.
using Command = std::function<CommandResult(InputKind kind, const Bytes& chosenFile,
                                            const Settings& settings, const RunOptions& options)>;

// What became of one file. The message is the text that the box of a run of this file alone
// shows: the completion message, a refusal, an error's own text, or the command's message after a
// stop; the details are what the run did to each file it wrote (ChangeLine), one line per file.
// After an error in a record (RunStopped) the error's text is followed by lines saying where the
// file stopped, whether anything was written before (the files are then in the details) and how
// to take that back. A file after the
// one that was stopped is not run (NotRun, msg::NotRunAfterCancel).
struct FileOutcome {
  enum class Status { Completed, Refused, Failed, Cancelled, NotRun };
  QString path;
  Status status;
  QString message;
  QStringList details;
};

// Runs the files in order, each with the options (its progress reported, a stop asked for as
// RunCommand does); starting is called with a file's index before it runs. A file that is
// refused (wrong kind, no kind, a name with no CP932 form) or fails with an error leaves the
// files after it to run as usual. Once a stop has been granted, or when one is asked for between
// two files, the files left are not run. Throws nothing, so that it can run on a thread of its own.
std::vector<FileOutcome> RunFiles(const std::vector<FileRun>& files, const Settings& settings,
                                  const RunOptions& options = {},
                                  const std::function<void(std::size_t index)>& starting = {},
                                  const Command& command = RunCommand);

// The one box at the end. Its text: for one file its own message, so that a single file gets
// exactly the box it always had; for several, one line per file in order, its name without
// folder and its message. Its details: the details of every file, in order (empty: none), for
// several each after its file's name as in the text.
struct Report {
  QString text;
  QString details;
};
Report OutcomeReport(const std::vector<FileOutcome>& outcomes);

}  // namespace orvane::app
