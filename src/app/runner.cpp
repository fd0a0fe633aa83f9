#include "app/runner.h"

#include <algorithm>
#include <limits>

#include "desktop/desktop.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace orvane::app {
namespace {

const Bytes& PhaseText(RunPhase phase) {
  switch (phase) {
    case RunPhase::Importing: return msg::ProgressImporting();
    case RunPhase::Saving:
    case RunPhase::Replacing: return msg::ProgressSaving();
    case RunPhase::Undoing: return msg::ProgressUndoing();
  }
  return msg::ProgressImporting();
}

}  // namespace

Run::~Run() {
  if (!thread_) return;
  stop = true;
  thread_->wait();
}

void Run::Enter(RunPhase phase, const QString& file) {
  const std::lock_guard lock(mutex_);
  phase_ = phase;
  if (!file.isEmpty()) file_ = file;
}

void Run::Starting(std::size_t index, const QString& file) {
  done = 0;
  total = 0;
  const std::lock_guard lock(mutex_);
  index_ = index;
  phase_ = RunPhase::Importing;
  file_ = file;
}

RunOptions Run::Options() {
  RunOptions options;
  options.progress = [this](std::size_t recordsDone, std::size_t records) {
    done = recordsDone;
    total = records;
  };
  options.cancelRequested = [this] { return stop.load(); };
  options.phaseChanged = [this](RunPhase phase, const Bytes& file) {
    Enter(phase, file.empty() ? QString() : desktop::Shown(NamePart(file)));
  };
  return options;
}

RunControl Run::Control() {
  const RunOptions options = Options();
  return {options.progress, options.cancelRequested, options.phaseChanged};
}

desktop::ProgressState Run::State() const {
  const auto shown = [](std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
  };
  desktop::ProgressState state;
  const std::lock_guard lock(mutex_);
  state.label = desktop::ShownWith(PhaseText(phase_), file_);
  if (count > 1) state.label += QStringLiteral(" (%1/%2)").arg(index_ + 1).arg(count);
  state.done = shown(done);
  state.total = shown(total);
  state.stopping = stop;
  // From the renames on, the run finishes whatever is asked; so does an undo once it has
  // counted the files it puts back, as it then begins to touch them.
  const bool touching = phase_ == RunPhase::Replacing || (phase_ == RunPhase::Undoing && total > 0);
  state.cancellable = canStop && !touching;
  return state;
}

void Run::Start(QObject* context, std::function<void()> finished) {
  thread_.reset(QThread::create([this] { failure_ = desktop::ErrorOf([this] { work(*this); }); }));
  // finished is emitted on the run's thread; context handles it in its own.
  QObject::connect(thread_.get(), &QThread::finished, context, std::move(finished),
                   Qt::QueuedConnection);
  thread_->start();
}

std::optional<QString> Run::Finish() {
  if (thread_) thread_->wait();
  if (failure_) return failure_;
  if (end) end();
  return std::nullopt;
}

}  // namespace orvane::app
