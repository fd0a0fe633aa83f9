// The Qt message boxes of the platform, on real widgets: each is answered from a timer while it
// is up.
#include "desktop/qt_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "desktop/desktop.h"

namespace {

// Runs answer on the message box that is up next; a box that a failed check left up is closed,
// so that the test fails instead of hanging.
void WhenUp(std::function<void(QMessageBox&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    answer(*box);
    if (box->isVisible()) box->done(QMessageBox::No);
  });
}

}  // namespace

class QtPlatformTest : public QObject {
  Q_OBJECT

 private slots:
  // A question names files, whose names are shown as they are, never read as markup; No is the
  // default, so that Enter loses nothing.
  void askShowsNamesAsTheyAreAndAnswersYesOrNo() {
    QtPlatform platform;
    const QString question = QStringLiteral("<b>MD065中.DAT</b>\nを戻しますか？");
    for (const bool yes : {true, false}) {
      WhenUp([&](QMessageBox& box) {
        QCOMPARE(box.windowTitle(), orvane::desktop::AppTitle());
        QCOMPARE(box.text(), question);
        QCOMPARE(box.textFormat(), Qt::PlainText);
        QCOMPARE(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::No));
        box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      QCOMPARE(platform.Ask(nullptr, question), yes);
    }
  }

  void detailedMessageKeepsItsTextAndOffersTheDetails() {
    QtPlatform platform;
    WhenUp([](QMessageBox& box) {
      QCOMPARE(box.text(), QStringLiteral("処理が終わりました。"));
      QCOMPARE(box.detailedText(), QStringLiteral("a: 変更 1頭\nb: 追加 2頭"));
      box.button(QMessageBox::Ok)->click();
    });
    platform.ShowDetailedMessage(nullptr, QStringLiteral("処理が終わりました。"),
                                 QStringLiteral("a: 変更 1頭\nb: 追加 2頭"));
  }
};

QTEST_MAIN(QtPlatformTest)
#include "qt_platform_test.moc"
