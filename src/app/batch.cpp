#include "app/batch.h"

#include <QFileInfo>
#include <string>

#include "convert/changes.h"
#include "convert/command.h"
#include "desktop/desktop.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace orvane::app {
namespace {

using desktop::Shown;
using Status = FileOutcome::Status;

Status StatusOf(CommandOutcome outcome) {
  switch (outcome) {
    case CommandOutcome::Completed: return Status::Completed;
    case CommandOutcome::Refused: return Status::Refused;
    case CommandOutcome::Cancelled: return Status::Cancelled;
  }
  // Reached by a value the switch does not name, which then counts as a failure.
  return Status::Failed;
}

QStringList DetailsOf(const std::vector<FileChange>& changes) {
  QStringList details;
  for (const FileChange& change : changes) details << Shown(ChangeLine(change));
  return details;
}

// The error's own text first, as a box that shows only the error always showed it, then what
// happened to the data.
FileOutcome StoppedOutcome(const QString& path, const Bytes& file, const RunStopped& stopped) {
  const Bytes name = NamePart(file);
  const Bytes where = stopped.Line() ? msg::Format(msg::Format(msg::StoppedAtLine(), name),
                                                   std::to_string(*stopped.Line()))
                                     : msg::Format(msg::StoppedInFile(), name);
  QStringList lines{QString::fromStdString(stopped.Utf8()), Shown(where)};
  if (stopped.Changes().empty()) {
    lines << Shown(msg::NothingWritten());
  } else {
    lines << Shown(msg::WrittenBeforeError()) << Shown(msg::UndoAfterError());
  }
  return {path, Status::Failed, lines.join(QLatin1Char('\n')), DetailsOf(stopped.Changes())};
}

FileOutcome RunFile(const FileRun& run, const Settings& settings, const RunOptions& options,
                    const Command& command) {
  FileOutcome outcome{run.path, Status::Refused, {}, {}};
  const std::optional<Bytes> file = desktop::PathBytes(run.path);
  if (!file) {
    outcome.message = desktop::ShownWith(msg::NoCp932Name(), run.path);
    return outcome;
  }
  const std::optional<InputKind> kind = run.kind ? run.kind : KindOfName(NamePart(*file));
  if (!kind) {
    outcome.message = Shown(msg::NotZarnData());
    return outcome;
  }
  // A completed import goes into the data folder's ledger, so that orvane-cli --new and watch
  // pass the file over; the import stands when that fails, and the box says why.
  RunOptions recording = options;
  recording.recordInput = true;
  std::optional<QString> ledgerError;
  const std::optional<QString> error = desktop::ErrorOf([&] {
    try {
      const CommandResult result = command(*kind, *file, settings, recording);
      outcome.status = StatusOf(result.outcome);
      outcome.message = Shown(result.message);
      outcome.details = DetailsOf(result.changes);
      if (result.ledgerError) ledgerError = QString::fromStdString(result.ledgerError->Utf8());
    } catch (const RunStopped& stopped) {
      outcome = StoppedOutcome(run.path, *file, stopped);
    }
  });
  if (error) return {run.path, Status::Failed, *error, {}};
  if (outcome.status == Status::Completed && ledgerError)
    outcome.message += QLatin1Char('\n') + *ledgerError;
  return outcome;
}

}  // namespace

std::vector<FileOutcome> RunFiles(const std::vector<FileRun>& files, const Settings& settings,
                                  const RunOptions& options,
                                  const std::function<void(std::size_t index)>& starting,
                                  const Command& command) {
  std::vector<FileOutcome> outcomes;
  outcomes.reserve(files.size());
  bool stopped = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    stopped = stopped || (i > 0 && options.cancelRequested && options.cancelRequested());
    if (stopped) {
      outcomes.push_back({files[i].path, Status::NotRun, Shown(msg::NotRunAfterCancel()), {}});
      continue;
    }
    if (starting) starting(i);
    outcomes.push_back(RunFile(files[i], settings, options, command));
    stopped = outcomes.back().status == Status::Cancelled;
  }
  return outcomes;
}

Report OutcomeReport(const std::vector<FileOutcome>& outcomes) {
  QStringList lines;
  QStringList details;
  for (const FileOutcome& outcome : outcomes) {
    const QString name = QFileInfo(outcome.path).fileName() + QStringLiteral(": ");
    // A message of several lines keeps them under its file's line.
    lines << name + QString(outcome.message).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    // Several runs may write the same comment file: each line then names the run it is from.
    for (const QString& detail : outcome.details)
      details << (outcomes.size() == 1 ? detail : name + detail);
  }
  const QString text = outcomes.size() == 1 ? outcomes.front().message : lines.join('\n');
  return {text, details.join(QLatin1Char('\n'))};
}

}  // namespace orvane::app
