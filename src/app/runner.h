#pragma once
// One command running on a thread of its own: its work runs there, then its end runs on the
// window's thread once the thread has ended. The work reads only what it was given (a copy of
// the settings: the window's may change meanwhile) and writes only what its end reads; what the
// progress dialog follows and the stop flag are shared while it runs.
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "convert/data_folder.h"
#include "convert/run_control.h"
#include "desktop/platform.h"

namespace orvane::app {

class Run {
 public:
  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  // A run still going is asked to stop and waited for.
  ~Run();

  std::function<void(Run&)> work;  // on the run's thread
  std::function<void()> end;       // on the window's thread, after the work

  std::atomic<bool> stop{false};
  // Whether the work asks for a stop at all (an import does; the undo, not yet).
  bool canStop = true;
  std::atomic<std::size_t> done{0};   // of the current file: records or files done
  std::atomic<std::size_t> total{0};  // of them (0: not known yet)
  std::size_t count = 1;              // files of the command

  // The progress dialog that follows the run, and the timer by which it does.
  std::unique_ptr<desktop::CommandProgress> progress;
  QTimer poll;

  // What the run is at: its phase, the name of the file it is at and, of several, which.
  void Enter(RunPhase phase, const QString& file);
  void Starting(std::size_t index, const QString& file);

  // What a command of the core is given: the run's progress, stop flag and phases.
  RunOptions Options();
  RunControl Control();

  // What the progress dialog shows; safe on any thread.
  desktop::ProgressState State() const;

  // Starts the work on a thread of its own; finished runs in context's thread once it has
  // ended (then call Finish). Whatever the work raises is kept for Finish, never thrown across
  // the thread nor into the event loop.
  void Start(QObject* context, std::function<void()> finished);
  // After finished: waits for the thread, then runs the end and returns nothing, or returns
  // what the work raised, to show instead of its end.
  std::optional<QString> Finish();

 private:
  mutable std::mutex mutex_;
  RunPhase phase_ = RunPhase::Importing;
  QString file_;
  std::size_t index_ = 0;

  std::optional<QString> failure_;  // what the work raised
  std::unique_ptr<QThread> thread_;
};

}  // namespace orvane::app
