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
  // As the program starts: with Qt's Japanese translation.
  void initTestCase() {
    orvane::desktop::SetUpApplication(*static_cast<QApplication*>(QCoreApplication::instance()));
  }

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

  // Qt's own texts on the standard buttons come from its Japanese translation, which the releases
  // ship beside the programs; without it they are English.
  void qtsOwnButtonTextsAreJapanese() {
    QtPlatform platform;
    WhenUp([](QMessageBox& box) {
      QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
      QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
      box.button(QMessageBox::No)->click();
    });
    platform.Ask(nullptr, QStringLiteral("戻しますか？"));
    WhenUp([](QMessageBox& box) {
      QStringList texts;
      for (const QAbstractButton* button : box.findChildren<QAbstractButton*>())
        texts << button->text();
      QVERIFY2(texts.contains(QStringLiteral("詳細を表示...")), qPrintable(texts.join(", ")));
      box.button(QMessageBox::Ok)->click();
    });
    platform.ShowDetailedMessage(nullptr, QStringLiteral("処理が終わりました。"),
                                 QStringLiteral("a: 変更 1頭"));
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
