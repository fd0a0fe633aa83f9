// The outer sizes of the windows as Windows measures them (GetWindowRect), on Qt's Windows
// platform with the frames Windows draws (under Wine: its Windows-style frames): the main window,
// the about box and the settings dialog were designed by these sizes, frame included.
#include <windows.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/form1.h"
#include "app/quillon_ver_info.h"
#include "desktop/desktop.h"
#include "desktop/scripted_platform.h"
#include "dialog/form2.h"
#include "settings/settings.h"

namespace {

QSize WindowRectSize(const QWidget& window) {
  RECT rect{};
  if (!::GetWindowRect(reinterpret_cast<HWND>(window.winId()), &rect)) return {};
  return QSize(rect.right - rect.left, rect.bottom - rect.top);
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
    TForm1 form1(settings, platform);
    TQuillonVerInfo about(&form1);
    TForm2 form2(settings, platform, &form1);
    form1.Attach(&about, &form2);
    const std::pair<QWidget*, QSize> cases[] = {
        {&form1, QSize(276, 170)}, {&about, QSize(242, 213)}, {&form2, QSize(512, 441)}};
    for (const auto& [window, outer] : cases) {
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QTRY_COMPARE(WindowRectSize(*window), outer);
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
