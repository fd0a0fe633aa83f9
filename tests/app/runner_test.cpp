// A command's run off the window's thread, without a window: its phases as the progress dialog
// reads them, a stop asked in each phase, and an error of the work reaching the end as a failure.
#include "app/runner.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "desktop/desktop.h"
#include "text/cp932.h"
#include "text/error.h"
#include "text/messages.h"

using orvane::RunPhase;
using orvane::app::Run;

Q_DECLARE_METATYPE(RunPhase)

namespace {

// Starts the run and turns the event loop until its finished has come, then finishes it.
std::optional<QString> RunToEnd(Run& run, bool* finishedOnThisThread = nullptr) {
  QObject context;
  bool finished = false;
  run.Start(&context, [&] {
    finished = true;
    if (finishedOnThisThread) *finishedOnThisThread = QThread::currentThread() == context.thread();
  });
  if (!QTest::qWaitFor([&] { return finished; }, 10000)) qFatal("the run did not finish");
  return run.Finish();
}

}  // namespace

class RunnerTest : public QObject {
  Q_OBJECT

 private slots:
  // The work's phases and progress, as the core reports them, are what the dialog shows; the end
  // runs on the starting thread after the work.
  void phasesReachTheDialog() {
    Run run;
    run.count = 2;
    run.Starting(0, QStringLiteral("a.csv"));
    std::vector<orvane::desktop::ProgressState> seen;
    run.work = [&](Run& self) {
      const orvane::RunOptions options = self.Options();
      options.progress(3, 10);
      seen.push_back(self.State());
      self.Starting(1, QStringLiteral("b.csv"));
      options.phaseChanged(RunPhase::Saving, "C:\\data\\SE24.DAT");
      seen.push_back(self.State());
      options.phaseChanged(RunPhase::Replacing, {});
      seen.push_back(self.State());
    };
    bool ended = false;
    run.end = [&] { ended = true; };
    bool onThisThread = false;
    QCOMPARE(RunToEnd(run, &onThisThread), std::nullopt);
    QVERIFY(ended);
    QVERIFY(onThisThread);

    const auto label = [](const orvane::Bytes& message, const char* file, int index) {
      return orvane::desktop::ShownWith(message, QString::fromLatin1(file)) +
             QStringLiteral(" (%1/2)").arg(index);
    };
    QCOMPARE(seen.size(), std::size_t{3});
    QCOMPARE(seen[0].label, label(orvane::msg::ProgressImporting(), "a.csv", 1));
    QCOMPARE(seen[0].done, 3);
    QCOMPARE(seen[0].total, 10);
    QVERIFY(seen[0].cancellable);
    // A new file starts its count again; a phase names the file's name without its folder.
    QCOMPARE(seen[1].label, label(orvane::msg::ProgressSaving(), "SE24.DAT", 2));
    QCOMPARE(seen[1].total, 0);
    QVERIFY(seen[1].cancellable);
    // A phase naming no file keeps the last one; from the renames on there is no stopping.
    QCOMPARE(seen[2].label, label(orvane::msg::ProgressSaving(), "SE24.DAT", 2));
    QVERIFY(!seen[2].cancellable);
  }

  // A stop asked while the work is in a phase reaches the work through its options, and the
  // dialog says it is stopping; whether it may still stop is the phase's.
  void stopAskedInEachPhase_data() {
    QTest::addColumn<RunPhase>("phase");
    QTest::addColumn<std::size_t>("total");
    QTest::addColumn<bool>("canStop");
    QTest::addColumn<bool>("cancellable");
    QTest::newRow("importing") << RunPhase::Importing << std::size_t{5} << true << true;
    QTest::newRow("saving") << RunPhase::Saving << std::size_t{5} << true << true;
    QTest::newRow("replacing") << RunPhase::Replacing << std::size_t{5} << true << false;
    QTest::newRow("undo counting") << RunPhase::Undoing << std::size_t{0} << true << true;
    QTest::newRow("undo touching") << RunPhase::Undoing << std::size_t{5} << true << false;
    QTest::newRow("run that cannot stop")
        << RunPhase::Importing << std::size_t{5} << false << false;
  }
  void stopAskedInEachPhase() {
    QFETCH(RunPhase, phase);
    QFETCH(std::size_t, total);
    QFETCH(bool, canStop);
    QFETCH(bool, cancellable);
    Run run;
    run.canStop = canStop;
    QSemaphore inPhase;
    bool sawStop = false;
    run.work = [&](Run& self) {
      const orvane::RunOptions options = self.Options();
      options.phaseChanged(phase, "x.csv");
      options.progress(0, total);
      inPhase.release();
      // The work polls as the core does, where it can stop.
      while (!options.cancelRequested()) QThread::msleep(1);
      sawStop = true;
    };
    QObject context;
    bool finished = false;
    run.Start(&context, [&] { finished = true; });
    inPhase.acquire();
    run.stop = true;  // what the progress dialog's cancel does
    const orvane::desktop::ProgressState state = run.State();
    QVERIFY(state.stopping);
    QCOMPARE(state.cancellable, cancellable);
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 10000));
    QCOMPARE(run.Finish(), std::nullopt);
    QVERIFY(sawStop);
  }

  // What the work raises ends the run as a failure with its text: the end is not run, and
  // nothing reaches the event loop, which goes on.
  void errorOfTheWorkIsTheFailure_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("the program's error") << 0 << QStringLiteral("ファイルがありません");
    QTest::newRow("a standard exception") << 1 << QStringLiteral("broken");
  }
  void errorOfTheWorkIsTheFailure() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    Run run;
    run.work = [&](Run&) {
      if (kind == 0) throw orvane::Error(orvane::ToCp932(text.toStdString()));
      throw std::runtime_error(text.toStdString());
    };
    bool ended = false;
    run.end = [&] { ended = true; };
    QCOMPARE(RunToEnd(run), std::optional<QString>(text));
    QVERIFY(!ended);
    // The loop still turns.
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    QVERIFY(QTest::qWaitFor([&] { return later; }, 1000));
  }

  // A run still going when it is destroyed is asked to stop and waited for.
  void destroyedWhileRunning() {
    bool sawStop = false;
    QSemaphore started;
    {
      auto run = std::make_unique<Run>();
      QObject context;
      run->work = [&](Run& self) {
        started.release();
        while (!self.stop) QThread::msleep(1);
        sawStop = true;
      };
      run->Start(&context, [] {});
      started.acquire();
    }
    QVERIFY(sawStop);
  }
};

QTEST_GUILESS_MAIN(RunnerTest)
#include "runner_test.moc"
