// Every window and dialog fits a small screen at a large scale factor: run on a 1366 x 768
// screen (the offscreen platform's screen-1366x768.json) with QT_SCALE_FACTOR=2, which leaves
// 683 x 384 to lay windows out in. Each is shown and must lie, frame included, within the
// screen's available part; the settings dialog's rows then scroll.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/about_box.h"
#include "app/main_window.h"
#include "desktop/children.h"
#include "desktop/qt_platform.h"
#include "desktop/scripted_platform.h"
#include "dialog/item_settings_dialog.h"
#include "settings/settings.h"

namespace {

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

bool Fits(const QWidget& window) {
  return Available().contains(window.frameGeometry()) && window.frameGeometry().size().isValid();
}

QString Where(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  return QStringLiteral("%1: %2,%3 %4x%5 on %6x%7")
      .arg(window.metaObject()->className())
      .arg(frame.x())
      .arg(frame.y())
      .arg(frame.width())
      .arg(frame.height())
      .arg(Available().width())
      .arg(Available().height());
}

// Checks the modal window that is up next once it has been laid out, then closes it.
void WhenUp(std::function<void(QWidget&)> check) {
  QTimer::singleShot(50, [check] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal);
    check(*modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
  });
}

}  // namespace

class ScreenFitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(683, 384));
  }

  void theWindowsFit() {
    ScriptedPlatform platform;
    orvane::Settings settings;
    MainWindow mainWindow(settings, platform);
    AboutBox about(&mainWindow);
    ItemSettingsDialog itemSettings(settings, platform, &mainWindow);
    for (QWidget* window : std::initializer_list<QWidget*>{&mainWindow, &about, &itemSettings}) {
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QTRY_VERIFY2(Fits(*window), qPrintable(Where(*window)));
    }
    // What does not fit scrolls: the preview and its buttons are reached by the scroll bar.
    auto* scroll = Child<QScrollArea>(itemSettings, "scrollArea");
    QVERIFY(scroll->viewport()->height() < scroll->widget()->height());
  }

  void theDialogsOfThePlatformFit() {
    orvane::desktop::QtPlatform platform;
    const auto fits = [](QWidget& dialog) {
      QVERIFY2(Fits(dialog), qPrintable(Where(dialog)));
      for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(Available().contains(onScreen), qPrintable(button->text()));
      }
    };
    WhenUp(fits);
    platform.ChooseFile(nullptr, QStringLiteral("競走馬データ"));
    WhenUp(fits);
    platform.ChooseFiles(nullptr, QStringLiteral("競走馬データ"));
    WhenUp(fits);
    platform.ChooseFolder(nullptr, QStringLiteral("VORTANデータフォルダ"), QString());
    WhenUp(fits);
    platform.ShowDetailedMessage(
        nullptr, QStringLiteral("処理が終わりました。"),
        QString(QStringLiteral("MDATA/MD065中.DAT: 変更 0頭\n")).repeated(40));

    // A text of more lines than the screen holds: the box keeps its last line, the question.
    QStringList lines;
    for (int i = 0; i < 100; ++i) lines << QStringLiteral("MDATA/MD065中.DAT %1").arg(i);
    lines << QStringLiteral("その変更を捨てて、取り込む前に戻しますか？");
    const auto fitsWithItsLastLine = [&](QWidget& dialog) {
      fits(dialog);
      auto& box = static_cast<QMessageBox&>(dialog);
      QVERIFY(box.text().endsWith(lines.back()));
      QVERIFY(box.detailedText().startsWith(lines.join('\n')));
    };
    WhenUp(fitsWithItsLastLine);
    platform.Ask(nullptr, lines.join('\n'));
    WhenUp(fitsWithItsLastLine);
    platform.ShowMessage(nullptr, lines.join('\n'));
    WhenUp(fitsWithItsLastLine);
    platform.ShowDetailedMessage(nullptr, lines.join('\n'), QStringLiteral("a: 変更 1頭"));

    std::unique_ptr<orvane::desktop::CommandProgress> progress =
        platform.StartProgress(nullptr, [] {});
    progress->Update({QStringLiteral("保存中: MD065中.DAT"), 1, 2, true, true});
    QWidget* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "progressDialog") shown = widget;
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTRY_VERIFY2(Fits(*shown), qPrintable(Where(*shown)));
  }
};

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
