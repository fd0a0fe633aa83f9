// The guard of every slot: an error raised in a handler is shown with its own text and the event
// loop that delivered the signal goes on.
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "desktop/desktop.h"
#include "desktop/scripted_platform.h"
#include "text/error.h"

using orvane::desktop::ConnectGuarded;

class GuardTest : public QObject {
  Q_OBJECT

 private slots:
  void errorFromASlotIsShownAndTheLoopGoesOn_data() {
    QTest::addColumn<int>("thrown");
    QTest::addColumn<QString>("message");
    QTest::newRow("Error") << 0 << QStringLiteral("ﾌｧｲﾙ /x/MD065東.DAT は開けません");
    QTest::newRow("std::exception") << 1 << QStringLiteral("out of range");
    QTest::newRow("std::bad_alloc")
        << 2 << QStringLiteral("メモリが足りないため、処理を中止しました。");
  }
  void errorFromASlotIsShownAndTheLoopGoesOn() {
    QFETCH(int, thrown);
    ScriptedPlatform platform;
    QWidget window;
    QTimer failing;
    failing.setSingleShot(true);
    int calls = 0;
    ConnectGuarded(platform, &window, &failing, &QTimer::timeout, [&] {
      ++calls;
      if (thrown == 0) throw orvane::CannotOpenError("/x/MD065\x93\x8C.DAT");
      if (thrown == 2) throw std::bad_alloc();
      throw std::out_of_range("out of range");
    });

    // The failing slot runs from the loop; a later event still arrives and ends the loop.
    QEventLoop loop;
    bool later = false;
    QTimer::singleShot(0, &failing, [&] { failing.start(0); });
    QTimer::singleShot(20, &loop, [&] {
      later = true;
      loop.quit();
    });
    QCOMPARE(loop.exec(), 0);
    QCOMPARE(calls, 1);
    QVERIFY(later);
    QTEST(platform.TakeMessages().value(0), "message");
    QCOMPARE(platform.messages.size(), 0);
  }

  // The handler gets the signal's arguments when it takes them, and a signal sent again after a
  // failure reaches it again.
  void handlerTakesTheArgumentsAndRunsAgain() {
    ScriptedPlatform platform;
    QWidget window;
    QPushButton button(&window);
    button.setCheckable(true);
    QList<bool> seen;
    ConnectGuarded(platform, &window, &button, &QPushButton::clicked, [&](bool checked) {
      seen << checked;
      if (checked) throw orvane::NotANumberError("x");
    });
    button.click();
    button.click();
    QCOMPARE(seen, (QList<bool>{true, false}));
    QCOMPARE(platform.TakeMessages(), QStringList{"'x' は数値ではありません"});
  }
};

QTEST_MAIN(GuardTest)
#include "guard_test.moc"
