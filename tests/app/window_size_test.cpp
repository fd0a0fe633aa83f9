// The outer sizes of the windows as Windows measures them (GetWindowRect), on Qt's Windows
// platform with the frames Windows draws (under Wine: its Windows-style frames): the main window,
// the about box and the settings dialog were designed by these sizes, frame included.
#include <windows.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/about_box.h"
#include "app/main_window.h"
#include "desktop/desktop.h"
#include "desktop/scripted_platform.h"
#include "dialog/item_settings_dialog.h"
#include "settings/settings.h"

namespace {

QSize WindowRectSize(const QWidget& window) {
  RECT rect{};
  if (!::GetWindowRect(reinterpret_cast<HWND>(window.winId()), &rect)) return {};
  return QSize(rect.right - rect.left, rect.bottom - rect.top);
}

// Where the style draws a button's text, and how wide the text is.
struct ButtonText {
  int room, width;
};
ButtonText Measure(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const QRect contents =
      button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  QString shown = button.text();
  shown.remove(QLatin1Char('&'));
  return {contents.width(), button.fontMetrics().horizontalAdvance(shown)};
}

}  // namespace

class WindowSizeTest : public QObject {
  Q_OBJECT

 private slots:
  // The windows read and write Orvane.ini in the current folder.
  void initTestCase() {
    QVERIFY(folder_.isValid());
    QVERIFY(QDir::setCurrent(folder_.path()));
  }

  void outerSizesAsWindowsMeasuresThem() {
    ScriptedPlatform platform;
    orvane::Settings settings;
    MainWindow mainWindow(settings, platform);
    AboutBox about(&mainWindow);
    ItemSettingsDialog itemSettings(settings, platform, &mainWindow);
    mainWindow.Attach(&about, &itemSettings);
    const std::pair<QWidget*, QSize> cases[] = {{&mainWindow, QSize(276, 170)},
                                                {&about, QSize(242, 213)},
                                                {&itemSettings, QSize(512, 441)}};
    for (const auto& [window, outer] : cases) {
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QTRY_COMPARE(WindowRectSize(*window), outer);
      window->hide();
    }
  }

  // In the system's style and font at 96 DPI, no button's text is cut.
  void buttonTextsFit() {
    ScriptedPlatform platform;
    orvane::Settings settings;
    MainWindow mainWindow(settings, platform);
    AboutBox about(&mainWindow);
    ItemSettingsDialog itemSettings(settings, platform, &mainWindow);
    for (QWidget* window : {static_cast<QWidget*>(&mainWindow), static_cast<QWidget*>(&about),
                            static_cast<QWidget*>(&itemSettings)}) {
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text().isEmpty()) continue;
        const auto [room, width] = Measure(*button);
        QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 (%2): %3 px of text in %4 px")
                                               .arg(button->objectName(), button->text())
                                               .arg(width)
                                               .arg(room)));
      }
      window->hide();
    }
  }

 private:
  QTemporaryDir folder_;
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  orvane::desktop::SetUpApplication(application);
  WindowSizeTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "window_size_test.moc"
