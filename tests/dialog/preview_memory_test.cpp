// The real-data preview of the settings dialog on a horse data file of 10^6 records (258 MB), as
// the benchmarks generate it: the dialog's peak memory grows by less than 50 MB while it reads
// the file and previews a horse, and it lets go of the file when it closes. The dialog runs in a
// child process of its own (this program again), so that its peak is not that of making the file.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/generator.h"
#include "desktop/children.h"
#include "desktop/scripted_platform.h"
#include "dialog/item_settings_dialog.h"
#include "settings/settings.h"
#include "text/lines.h"

namespace {

constexpr long kRecords = 1000000;
constexpr long long kAllowedGrowth = 50LL << 20;

// The process's peak resident memory so far, in bytes (VmHWM of /proc/self/status).
long long PeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

// Whether the process holds the file open.
bool HoldsOpen(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
    if (fd.symLinkTarget() == target) return true;
  }
  return false;
}

// The child: opens the dialog over the folder, chooses the file as real data, previews its
// first horse and closes; prints "grown BYTES held-open 0|1 after-close 0|1 horses N".
int Measure(const QString& folder, const QString& file) {
  orvane::Settings settings;
  orvane::SetDefaultSettings(settings, QDir::toNativeSeparators(folder + "/").toStdString());
  settings.Layout(0, orvane::CommentKind::Prediction).enabled = true;
  ScriptedPlatform platform;
  ItemSettingsDialog dialog(settings, platform);
  dialog.show();
  QCoreApplication::processEvents();
  const long long before = PeakMemory();
  platform.AnswerFile(file);
  Child<QPushButton>(dialog, "realDataButton")->click();
  const int horses = Child<QComboBox>(dialog, "horseSelector")->count() - 1;
  const long long grown = PeakMemory() - before;
  const bool heldOpen = HoldsOpen(file);
  dialog.close();
  std::printf("grown %lld held-open %d after-close %d horses %d messages %d\n", grown, heldOpen,
              HoldsOpen(file), horses, int(platform.messages.size()));
  return 0;
}

}  // namespace

class PreviewMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void aLargeFileIsPreviewedWithinLittleMemory() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("MDATA"));
    const QString file = dir.filePath("KYA261218.txt");
    {
      orvane::bench::Shape shape;
      shape.records = kRecords;
      orvane::WriteLines(file.toStdString(),
                         orvane::bench::GenerateRecords(orvane::InputKind::Horse, shape));
    }
    QVERIFY(QFileInfo(file).size() > 250'000'000);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Memory the sanitizer keeps back after it is freed is not the dialog's.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=0");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--measure", dir.path(), file});
    QVERIFY(child.waitForFinished(300000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList report = QString::fromUtf8(child.readAllStandardOutput()).split(' ');
    qInfo("%s", qPrintable(report.join(' ').trimmed()));
    QCOMPARE(report.size(), 10);
    QVERIFY2(report[1].toLongLong() < kAllowedGrowth, qPrintable(report.join(' ')));
    QCOMPARE(report[3], QString("1"));
    QCOMPARE(report[5], QString("0"));
    QVERIFY2(report[7].toInt() > 0, qPrintable(report.join(' ')));
    QCOMPARE(report[9].trimmed(), QString("0"));
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 4 && arguments[1] == "--measure")
    return Measure(arguments[2], arguments[3]);
  PreviewMemoryTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "preview_memory_test.moc"
