#include "app/batch.h"

#include <QFileInfo>

#include "convert/changes.h"
#include "convert/command.h"
#include "desktop/desktop.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace orvane::app {
namespace {

using desktop::Shown;
using Status = FileOutcome::Status;

FileOutcome RunFile(const FileRun& run, const Settings& settings) {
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
  const std::optional<QString> error = desktop::ErrorOf([&] {
    const CommandResult result = RunCommand(*kind, *file, settings);
    outcome.status =
        result.outcome == CommandOutcome::Completed ? Status::Completed : Status::Refused;
    outcome.message = Shown(result.message);
    for (const FileChange& change : result.changes) outcome.details << Shown(ChangeLine(change));
  });
  if (error) outcome = {run.path, Status::Failed, *error, {}};
  return outcome;
}

}  // namespace

std::vector<FileOutcome> RunFiles(const std::vector<FileRun>& files, const Settings& settings) {
  std::vector<FileOutcome> outcomes;
  outcomes.reserve(files.size());
  for (const FileRun& run : files) outcomes.push_back(RunFile(run, settings));
  return outcomes;
}

Report OutcomeReport(const std::vector<FileOutcome>& outcomes) {
  QStringList lines;
  QStringList details;
  for (const FileOutcome& outcome : outcomes) {
    lines << QFileInfo(outcome.path).fileName() + QStringLiteral(": ") + outcome.message;
    details << outcome.details;
  }
  const QString text = outcomes.size() == 1 ? outcomes.front().message : lines.join('\n');
  return {text, details.join(QLatin1Char('\n'))};
}

}  // namespace orvane::app
