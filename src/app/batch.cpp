#include "app/batch.h"

#include <QFileInfo>

#include "convert/changes.h"
#include "convert/command.h"
#include "convert/import_ledger.h"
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
  return Status::Failed;
}

FileOutcome RunFile(const FileRun& run, const Settings& settings, const RunOptions& options) {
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
  // What the ledger knows the input by; a file that cannot be read is the run's to report.
  std::optional<InputFingerprint> input;
  desktop::ErrorOf([&] { input = FingerprintOf(*file); });
  const std::optional<QString> error = desktop::ErrorOf([&] {
    const CommandResult result = RunCommand(*kind, *file, settings, options);
    outcome.status = StatusOf(result.outcome);
    outcome.message = Shown(result.message);
    for (const FileChange& change : result.changes) outcome.details << Shown(ChangeLine(change));
  });
  if (error) return {run.path, Status::Failed, *error, {}};
  // A completed import goes into the data folder's ledger, so that orvane-cli --new and watch
  // pass the file over; the import stands when that fails, and the box says why.
  if (outcome.status == Status::Completed && input && !options.dryRun) {
    const std::optional<QString> ledgerError =
        desktop::ErrorOf([&] { RecordImport(settings.hostFolder, ImportedNow(*input)); });
    if (ledgerError) outcome.message += QLatin1Char('\n') + *ledgerError;
  }
  return outcome;
}

}  // namespace

std::vector<FileOutcome> RunFiles(const std::vector<FileRun>& files, const Settings& settings,
                                  const RunOptions& options,
                                  const std::function<void(std::size_t index)>& starting) {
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
    outcomes.push_back(RunFile(files[i], settings, options));
    stopped = outcomes.back().status == Status::Cancelled;
  }
  return outcomes;
}

Report OutcomeReport(const std::vector<FileOutcome>& outcomes) {
  QStringList lines;
  QStringList details;
  for (const FileOutcome& outcome : outcomes) {
    const QString name = QFileInfo(outcome.path).fileName() + QStringLiteral(": ");
    lines << name + outcome.message;
    // Several runs may write the same comment file: each line then names the run it is from.
    for (const QString& detail : outcome.details)
      details << (outcomes.size() == 1 ? detail : name + detail);
  }
  const QString text = outcomes.size() == 1 ? outcomes.front().message : lines.join('\n');
  return {text, details.join(QLatin1Char('\n'))};
}

}  // namespace orvane::app
