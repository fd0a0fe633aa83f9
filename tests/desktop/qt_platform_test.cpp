// The Qt message boxes of the platform, on real widgets: each is answered from a timer while it
// is up.
#include "desktop/qt_platform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "desktop/desktop.h"
#include "text/messages.h"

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
    orvane::desktop::QtPlatform platform;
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
    orvane::desktop::QtPlatform platform;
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
    orvane::desktop::QtPlatform platform;
    WhenUp([](QMessageBox& box) {
      QCOMPARE(box.text(), QStringLiteral("処理が終わりました。"));
      QCOMPARE(box.detailedText(), QStringLiteral("a: 変更 1頭\nb: 追加 2頭"));
      box.button(QMessageBox::Ok)->click();
    });
    platform.ShowDetailedMessage(nullptr, QStringLiteral("処理が終わりました。"),
                                 QStringLiteral("a: 変更 1頭\nb: 追加 2頭"));
  }

  // The progress dialog stays when キャンセル, Esc or the close box asks for a stop: it says that
  // the command is stopping at once (shown even before its delay), asks only once and follows
  // the updates until it is destroyed. Once the command can no longer stop, its button is off.
  void progressStaysAndShowsTheStop() {
    for (const char* how : {"button", "escape", "close box"}) {
      orvane::desktop::QtPlatform platform;
      int cancels = 0;
      std::unique_ptr<orvane::desktop::CommandProgress> progress =
          platform.StartProgress(nullptr, [&] { ++cancels; });
      progress->Update({QStringLiteral("取り込み中: KYA99312.txt"), 5, 10, false, true});
      auto* dialog = Top<QDialog>("progressDialog");
      auto* button = dialog->findChild<QPushButton*>("cancelButton");
      auto* label = dialog->findChild<QLabel*>("progressLabel");
      QVERIFY(!dialog->isVisible());
      if (QByteArray(how) == "button") button->click();
      if (QByteArray(how) == "escape") QTest::keyClick(dialog, Qt::Key_Escape);
      if (QByteArray(how) == "close box") {
        dialog->show();  // as its delay shows it: a hidden window has no close box
        dialog->close();
      }
      QCOMPARE(cancels, 1);
      progress->Update({QStringLiteral("保存中: MD993東.DAT"), 5, 10, true, true});
      QVERIFY2(dialog->isVisible(), how);
      QVERIFY(!button->isEnabled());
      QCOMPARE(label->text(), QStringLiteral("保存中: MD993東.DAT\n") +
                                  orvane::desktop::Shown(orvane::msg::ProgressStopping()));
      button->click();
      QCOMPARE(cancels, 1);
    }
    orvane::desktop::QtPlatform platform;
    std::unique_ptr<orvane::desktop::CommandProgress> progress =
        platform.StartProgress(nullptr, [] {});
    progress->Update({QStringLiteral("保存中: MD993東.DAT"), 10, 10, false, false});
    auto* dialog = Top<QDialog>("progressDialog");
    QVERIFY(!dialog->findChild<QPushButton*>("cancelButton")->isEnabled());
    // A screen reader names the bar and says what it follows.
    QAccessibleInterface* bar =
        QAccessible::queryAccessibleInterface(dialog->findChild<QWidget*>("progressBar"));
    QVERIFY(!bar->text(QAccessible::Name).isEmpty());
    QCOMPARE(bar->text(QAccessible::Description), QStringLiteral("保存中: MD993東.DAT"));
    // The title fits in the title bar.
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    QVERIFY(dialog->minimumWidth() > QFontMetrics(title).horizontalAdvance(dialog->windowTitle()));
  }

  // A name typed into the several-files dialog that names no file is given to the command, whose
  // message says so, rather than refused with Qt's own; names that are there are chosen as ever.
  void severalFilesDialogPassesOnATypedNameOfNoFile() {
    // Windows' own dialog, which Qt uses there, is not Qt's to change.
    if (QGuiApplication::platformName() == QLatin1StringView("windows"))
      QSKIP("the system's file dialog");
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile present(dir.filePath("KYA99312.txt"));
    QVERIFY(present.open(QIODevice::WriteOnly));
    present.close();
    orvane::desktop::QtPlatform platform;
    for (const QString& typed : {QStringLiteral("KYA99399.txt"), QStringLiteral("KYA99312.txt")}) {
      QStringList refusals;
      QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
        // Qt's refusal would be a box over the dialog: it is noted and closed.
        QTimer::singleShot(0, dialog, [&] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusals << box->text();
            box->done(QMessageBox::Ok);
          }
        });
        static_cast<QDialog*>(dialog)->accept();  // as Enter in the name field
        if (dialog->isVisible()) dialog->reject();
      });
      const QStringList chosen = platform.ChooseFiles(nullptr, QStringLiteral("競走馬データ"));
      QCOMPARE(refusals, QStringList{});
      QCOMPARE(chosen, QStringList{QDir(dir.path()).filePath(typed)});
    }
    QDir::setCurrent(previous);
  }

  // The details pane is wide enough for its longest line, which it does not break.
  void detailsAreWideEnoughForTheirLines() {
    orvane::desktop::QtPlatform platform;
    const QString line =
        QStringLiteral("/home/user/VORTAN/MDATA/MD065中.DAT: 変更 0頭、追加 12頭、そのまま 3行");
    WhenUp([&](QMessageBox& box) {
      auto* pane = box.findChild<QTextEdit*>();
      QVERIFY(pane);
      QCOMPARE(pane->lineWrapMode(), QTextEdit::NoWrap);
      QVERIFY(pane->minimumWidth() > pane->fontMetrics().horizontalAdvance(line));
      box.button(QMessageBox::Ok)->click();
    });
    platform.ShowDetailedMessage(nullptr, QStringLiteral("処理が終わりました。"), line + "\nb");
  }

 private:
  template <typename Widget>
  static Widget* Top(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1StringView(name)) return qobject_cast<Widget*>(widget);
    }
    return nullptr;
  }
};

QTEST_MAIN(QtPlatformTest)
#include "qt_platform_test.moc"
