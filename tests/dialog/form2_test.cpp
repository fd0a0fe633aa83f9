#include "dialog/form2.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/scripted_platform.h"
#include "convert/comment_file.h"
#include "convert/importers.h"
#include "dialog/byte_edit.h"
#include "dialog/cspin_edit.h"
#include "settings/settings.h"
#include "text/cp932.h"
#include "text/messages.h"

using orvane::Bytes;
using orvane::CommentKind;
using orvane::ToCp932;

namespace {

QString Shown(const Bytes& cp932) { return orvane::TextFromBytes(cp932); }
// Message texts are CP932 bytes, while the platform records QStrings, so the expected text is
// converted before it is compared.
QString TooLong() { return QString::fromStdString(orvane::FromCp932(orvane::msg::TooLong())); }

// The settings after a first start, and the dialog over them, opened as the main window opens
// it but with the refresh left to the test, one tick at a time.
struct Fixture {
  Fixture() { orvane::SetDefaultSettings(settings, "/host/"); }
  TForm2& Open() {
    dialog = std::make_unique<TForm2>(settings, platform);
    dialog->show();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog.get())) qFatal("the dialog did not become active");
    return *dialog;
  }
  // Types into a field as the user does: it takes the focus, the cursor goes to the end.
  void Type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, text);
  }
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) dialog->Timer1Timer();
  }
  // Closes the dialog as its close box does; whether it closed.
  bool Close() {
    dialog->close();
    return !dialog->isVisible();
  }
  QString Preview() const { return dialog->AllExam->text(); }

  orvane::Settings settings;
  ScriptedPlatform platform;
  // Declared after the settings and the platform so that it is destroyed before them; the dialog
  // was given both and must not outlive them.
  std::unique_ptr<TForm2> dialog;
};

Bytes Blanks(std::size_t n) { return Bytes(n, ' '); }

// Text as an input method commits it, the way Japanese (and any other non-ASCII text) is typed.
void Commit(QWidget* widget, const QString& text) {
  // sendEvent delivers the event before it returns, so an event on the stack is enough and the
  // field has handled the text by the time Commit ends.
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

class Form2Test : public QObject {
  Q_OBJECT

 private slots:
  void RowsAreBuiltAtTheirPlaces();
  void NewlyEnabledRowGoesAfterTheFurthestEnd();
  void DisabledRowLosesItsPosition();
  void EndAtColumn60IsRefused_data();
  void EndAtColumn60IsRefused();
  void LayoutsThatAreTooLongComplainOnOpening();
  void PreviewPlacesRowsInRowOrder();
  void ChangingKindStoresAndRestores();
  void OtherSelectorTextReadsAndStoresNothing();
  void OpenCloseAfterOneTickZeroesDisabledPositions();
  void PositionField_data();
  void PositionField();
  void PositionFieldStepsWithinBounds();
  void RefusedInputIsUndone_data();
  void RefusedInputIsUndone();
  void UntouchedFieldsKeepTheirBytes();
  void ImportWritesWhatThePreviewShowed();
  void RunningRefreshFollowsEditsAfterIdling();
};

void Form2Test::RowsAreBuiltAtTheirPlaces() {
  Fixture f;
  TForm2& d = f.Open();
  QCOMPARE(d.Check[0]->geometry(), QRect(8, 32, 15, 17));
  QCOMPARE(d.FrontPos[66]->geometry(), QRect(31, 30 + 16 * 66, 35, 21));
  QCOMPARE(d.EndPos[40]->geometry(), QRect(72, 30 + 16 * 40, 27, 20));
  QVERIFY(!d.EndPos[40]->isEnabled());
  QCOMPARE(d.FrontText[1]->geometry(), QRect(210, 29 + 16, 55, 20));
  QCOMPARE(d.BackText[2]->geometry(), QRect(290, 29 + 32, 55, 20));
  QCOMPARE(d.Example[3]->geometry(), QRect(408, 34 + 48, 76, 12));
  QCOMPARE(d.FrontPos[5]->MaxValue(), 60);
  QCOMPARE(d.ScrollArea->widget()->height(), 1150);
  QCOMPARE(d.ScrollArea->verticalScrollBar()->value(), 736);
  QCOMPARE(d.ScrollArea->verticalScrollBar()->maximum(), 736);
  QCOMPARE(d.WritePos->currentText(), QStringLiteral("予想コメント"));
  QCOMPARE(d.ShowExam->text(), QStringLiteral("表示"));
  QCOMPARE(d.Timer1->interval(), 1);
  QVERIFY(!d.Timer1->isActive());
  // The rows hold the loaded layouts, and the first preview was built from them.
  QCOMPARE(d.FrontText[0]->text(), QStringLiteral("IDM:"));
  QCOMPARE(d.Example[0]->text(), QStringLiteral("IDM:ZZ9.9 "));
  QCOMPARE(f.Preview(), Shown(Blanks(60)));
}

void Form2Test::NewlyEnabledRowGoesAfterTheFurthestEnd() {
  Fixture f;
  TForm2& d = f.Open();
  d.Check[0]->click();
  f.Tick();
  QCOMPARE(d.FrontPos[0]->Value(), 0);  // nothing else ends after column 0
  QCOMPARE(d.EndPos[0]->text(), QStringLiteral("9"));
  d.Check[23]->click();
  f.Tick();
  QCOMPARE(d.FrontPos[23]->Text(), QStringLiteral("10"));
  f.Tick();
  QCOMPARE(d.EndPos[23]->text(), QStringLiteral("20"));  // "調指:ZZ9.9 " is 11 bytes

  // Placing never goes beyond column 60.
  d.FrontPos[23]->SetValue(55);
  f.Tick();
  d.Check[1]->click();
  f.Tick();
  QCOMPARE(d.FrontPos[1]->Value(), 60);
}

void Form2Test::DisabledRowLosesItsPosition() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 0, ToCp932("IDM:"), " "};
  f.settings.Layout(5, CommentKind::Prediction) = {true, 20, ToCp932("距:"), " "};
  TForm2& d = f.Open();
  d.Check[5]->click();
  f.Tick();
  QCOMPARE(d.FrontPos[5]->Value(), 0);
  QCOMPARE(d.EndPos[5]->text(), QStringLiteral("0"));
  d.Check[5]->click();
  f.Tick();
  QCOMPARE(d.FrontPos[5]->Value(), 10);
}

void Form2Test::EndAtColumn60IsRefused_data() {
  QTest::addColumn<QString>("action");
  QTest::newRow("表示") << "show";
  QTest::newRow("close") << "close";
  QTest::newRow("kind") << "kind";
}

void Form2Test::EndAtColumn60IsRefused() {
  QFETCH(QString, action);
  Fixture f;
  // Row 2 ends at 59 and fits; rows 0 and 7 are made to end at 60 and 62.
  f.settings.Layout(0, CommentKind::Prediction) = {true, 40, ToCp932("IDM:"), " "};
  f.settings.Layout(2, CommentKind::Prediction) = {true, 40, ToCp932("情:"), Blanks(12)};
  f.settings.Layout(7, CommentKind::Prediction) = {true, 49, ToCp932("ロ:"), " "};
  TForm2& d = f.Open();
  QVERIFY(f.platform.messages.isEmpty());
  d.FrontText[0]->SetBytes(ToCp932("IDM:abcdefghij"));  // 40 + 20 - 1 = 59, still fits
  d.FrontText[7]->SetBytes(ToCp932("ロ:abcdefg"));      // 49 + 15 - 1 = 63
  d.FrontPos[0]->SetValue(41);                          // 60
  f.Tick();
  const orvane::Settings before = f.settings;
  const QString preview = f.Preview();

  if (action == "show") {
    QTest::mouseClick(d.ShowExam, Qt::LeftButton);
    QCOMPARE(f.Preview(), preview);
  } else if (action == "close") {
    QVERIFY(!f.Close());
  } else {
    d.WritePos->setCurrentIndex(1);
    QCOMPARE(d.WritePos->currentText(), QStringLiteral("予想コメント"));
    QCOMPARE(d.ShownKind(), CommentKind::Prediction);
  }
  QCOMPARE(f.platform.messages, QStringList({TooLong(), TooLong()}));
  QVERIFY(f.settings == before);
  QCOMPARE(d.FrontPos[0]->Value(), 41);  // the rows keep what was entered

  d.FrontPos[0]->SetValue(40);
  d.FrontPos[7]->SetValue(45);
  f.Tick();
  QVERIFY(f.Close());
  QCOMPARE(f.platform.messages.size(), 2);
}

void Form2Test::LayoutsThatAreTooLongComplainOnOpening() {
  Fixture f;
  f.settings.Layout(3, CommentKind::Prediction) = {true, 58, ToCp932("総:"), " "};
  TForm2& d = f.Open();
  QCOMPARE(f.platform.messages, QStringList({TooLong()}));
  QCOMPARE(d.EndPos[3]->text(), QStringLiteral("66"));
  QCOMPARE(f.Preview(), QString());
}

void Form2Test::PreviewPlacesRowsInRowOrder() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 0, ToCp932("IDM:"), " "};
  f.settings.Layout(1, CommentKind::Prediction) = {true, 2, "", ""};
  f.settings.Layout(4, CommentKind::Prediction) = {true, 30, ToCp932("脚:"), ""};
  f.settings.Layout(3, CommentKind::Prediction) = {true, 30, ToCp932("総:"), ToCp932("ＸＸＸ")};
  TForm2& d = f.Open();
  // Row 1 covers the middle of row 0; row 4 covers the start of row 3, whose tail stays.
  const Bytes expected = "IDZZ9.9.9 " + Blanks(20) + ToCp932("脚:逃9.9ＸＸＸ") + Blanks(16);
  QCOMPARE(expected.size(), std::size_t{60});
  QCOMPARE(f.Preview(), Shown(expected));

  d.Check[4]->click();
  f.Tick();
  QTest::mouseClick(d.ShowExam, Qt::LeftButton);
  QCOMPARE(f.Preview(), Shown("IDZZ9.9.9 " + Blanks(20) + ToCp932("総:ZZ9.9ＸＸＸ") + Blanks(16)));
}

void Form2Test::ChangingKindStoresAndRestores() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Result) = {true, 12, ToCp932("結:"), "/"};
  TForm2& d = f.Open();
  d.Check[0]->click();
  f.Type(d.FrontText[0], "X");
  f.Tick();

  d.WritePos->setCurrentIndex(1);
  QCOMPARE(d.ShownKind(), CommentKind::Result);
  QVERIFY((f.settings.Layout(0, CommentKind::Prediction) ==
           orvane::ItemLayout{true, 0, ToCp932("IDM:X"), " "}));
  QVERIFY(d.Check[0]->isChecked());
  QCOMPARE(d.FrontPos[0]->Value(), 12);
  QCOMPARE(d.FrontText[0]->text(), QStringLiteral("結:"));
  QCOMPARE(f.Preview(), Shown(Blanks(12) + ToCp932("結:ZZ9.9/") + Blanks(39)));

  d.BackText[0]->SetBytes("");
  d.WritePos->setCurrentIndex(0);
  QCOMPARE(d.ShownKind(), CommentKind::Prediction);
  QCOMPARE(f.settings.Layout(0, CommentKind::Result).backText, Bytes());
  QCOMPARE(d.FrontText[0]->text(), QStringLiteral("IDM:X"));
  QVERIFY(d.Check[0]->isChecked());
  QVERIFY(f.platform.messages.isEmpty());
}

void Form2Test::OtherSelectorTextReadsAndStoresNothing() {
  Fixture f;
  TForm2& d = f.Open();
  d.Check[0]->click();
  f.Tick();
  const orvane::Settings before = f.settings;
  d.WritePos->setEditText(QStringLiteral("結果"));
  d.WritePos->setEditText(QStringLiteral("予想コメン"));
  QVERIFY(f.settings == before);
  QVERIFY(d.Check[0]->isChecked());
  d.WritePos->setEditText(QStringLiteral("結果コメント"));
  QCOMPARE(d.ShownKind(), CommentKind::Result);
  QVERIFY(f.settings.Layout(0, CommentKind::Prediction).enabled);
  d.WritePos->setEditText(QStringLiteral("予想"));

  // With no cancel button, Esc closes nothing.
  QTest::keyClick(d.FrontText[3], Qt::Key_Escape);
  QVERIFY(d.isVisible());
  // Closing stores under the kind shown and names it again.
  d.Check[1]->click();
  QVERIFY(f.Close());
  QVERIFY(f.settings.Layout(1, CommentKind::Result).enabled);
  QCOMPARE(d.WritePos->currentText(), QStringLiteral("結果コメント"));
}

void Form2Test::OpenCloseAfterOneTickZeroesDisabledPositions() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 5, ToCp932("IDM:"), " "};
  f.settings.Layout(3, CommentKind::Prediction).frontPos = 25;
  f.settings.Layout(9, CommentKind::Prediction).frontPos = 75;
  f.settings.Layout(3, CommentKind::Result).frontPos = 7;
  orvane::Settings expected = f.settings;
  expected.Layout(3, CommentKind::Prediction).frontPos = 0;
  expected.Layout(9, CommentKind::Prediction).frontPos = 0;

  TForm2& d = f.Open();
  QCOMPARE(d.EndPos[3]->text(), QStringLiteral("25"));  // a disabled row ends where it starts
  f.Tick();
  QVERIFY(f.Close());
  QVERIFY(f.settings == expected);
}

// "read" is the value the field reports while it still has the focus, "left" the text it shows
// once the focus has gone. Text that is no number reads as 0.
void Form2Test::PositionField_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("read");
  QTest::addColumn<QString>("left");
  QTest::newRow("lone minus") << "-" << 0 << "0";
  QTest::newRow("letters") << "ab" << 0 << "0";
  QTest::newRow("empty") << "" << 0 << "0";
  QTest::newRow("above") << "75" << 75 << "60";
  QTest::newRow("below") << "-3" << -3 << "0";
  QTest::newRow("within") << "12" << 12 << "12";
}

void Form2Test::PositionField() {
  QFETCH(QString, typed);
  QFETCH(int, read);
  QFETCH(QString, left);
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 30, ToCp932("IDM:"), " "};
  TForm2& d = f.Open();
  d.FrontPos[0]->setFocus();
  d.FrontPos[0]->selectAll();
  QTest::keyClick(d.FrontPos[0], Qt::Key_Delete);
  QTest::keyClicks(d.FrontPos[0], typed);
  f.Tick();
  QCOMPARE(d.FrontPos[0]->Text(), typed);
  QCOMPARE(d.FrontPos[0]->Value(), read);
  QCOMPARE(d.EndPos[0]->text(), QString::number(read + 9));

  d.FrontText[0]->setFocus();
  QCOMPARE(d.FrontPos[0]->Text(), left);
}

void Form2Test::PositionFieldStepsWithinBounds() {
  Fixture f;
  TForm2& d = f.Open();
  TCSpinEdit* field = d.FrontPos[0];
  field->stepBy(-1);
  QCOMPARE(field->Text(), QStringLiteral("0"));
  field->SetValue(59);
  field->stepBy(1);
  field->stepBy(1);
  QCOMPARE(field->Text(), QStringLiteral("60"));
}

void Form2Test::RefusedInputIsUndone_data() {
  QTest::addColumn<bool>("paste");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("message");
  const auto text = [](const Bytes& message) {
    return QString::fromStdString(orvane::FromCp932(message));
  };
  QTest::newRow("no CP932 form") << false << QStringLiteral("한")
                                 << text(orvane::msg::NoCp932Char());
  QTest::newRow("pasted emoji") << true << QStringLiteral("x😀") << text(orvane::msg::NoCp932Char());
  QTest::newRow("pasted LF") << true << QStringLiteral("a\nb") << text(orvane::msg::NoLineBreak());
  QTest::newRow("pasted CR") << true << QStringLiteral("a\rb") << text(orvane::msg::NoLineBreak());
}

void Form2Test::RefusedInputIsUndone() {
  QFETCH(bool, paste);
  QFETCH(QString, input);
  QFETCH(QString, message);
  Fixture f;
  TForm2& d = f.Open();
  TByteEdit* field = d.FrontText[0];
  field->setFocus();
  field->end(false);
  Commit(field, QStringLiteral("予"));
  if (paste) {
    QGuiApplication::clipboard()->setText(input);
    field->paste();
  } else {
    Commit(field, input);
  }
  QCoreApplication::processEvents();
  QCOMPARE(field->text(), QStringLiteral("IDM:予"));
  QCOMPARE(f.platform.messages, QStringList({message}));
  QVERIFY(f.Close());
  QCOMPARE(f.settings.Layout(0, CommentKind::Prediction).frontText, ToCp932("IDM:予"));
}

void Form2Test::UntouchedFieldsKeepTheirBytes() {
  Fixture f;
  // A lone trail byte and a lead byte before a blank are not CP932; 0xED40 is, but its character
  // is written back as 0xFA5C by a plain re-encoding.
  const Bytes odd =
      "\xFF"
      "A\x81 \xED\x40";
  f.settings.Layout(0, CommentKind::Prediction).frontText = odd;
  f.settings.Layout(0, CommentKind::Prediction).backText = odd;
  TForm2& d = f.Open();
  f.Type(d.BackText[0], "Z");
  f.Tick();
  QVERIFY(f.platform.messages.isEmpty());
  QVERIFY(f.Close());
  QCOMPARE(f.settings.Layout(0, CommentKind::Prediction).frontText, odd);
  QCOMPARE(f.settings.Layout(0, CommentKind::Prediction).backText,
           "\xFF"
           "A\x81 \xFA\x5CZ");
}

void Form2Test::ImportWritesWhatThePreviewShowed() {
  Fixture f;
  TForm2& d = f.Open();
  d.Check[0]->click();
  f.Tick();
  d.Check[23]->click();
  f.Tick(2);
  QTest::mouseClick(d.ShowExam, Qt::LeftButton);
  const Bytes preview = orvane::BytesFromText(f.Preview()).value();
  QVERIFY(f.Close());

  Bytes record(170, ' ');
  record.replace(0, 10, "0526101011");
  record.replace(54, 5, " 52.3");   // IDM
  record.replace(144, 5, " 48.0");  // training index
  orvane::MemoryCommentStore store;
  orvane::ImportHorseData({record}, f.settings, store);

  Bytes expected = preview;
  for (const char* value : {" 52.3", " 48.0"}) expected.replace(expected.find("ZZ9.9"), 5, value);
  const Bytes path =
      orvane::CommentFilePath("/host/", CommentKind::Prediction, record.substr(0, 6));
  QCOMPARE(store.files.at(path),
           "0526101011"
           "0" +
               expected + "\r\n");
}

void Form2Test::RunningRefreshFollowsEditsAfterIdling() {
  Fixture f;
  TForm2& d = f.Open();
  d.Timer1->start();
  QTest::qWait(50);
  f.Type(d.BackText[4], "!");
  QTRY_COMPARE_WITH_TIMEOUT(d.Example[4]->text(), QStringLiteral("脚:逃 !"), 500);
  QTest::qWait(50);
  d.Check[4]->click();
  QTRY_COMPARE_WITH_TIMEOUT(d.EndPos[4]->text(), QStringLiteral("6"), 500);
  QVERIFY(d.Timer1->isActive());
}

// Supplies main with the application object that widgets need. The moc file is included after the
// class because Q_OBJECT is used in a source file, and its generated code needs the class
// definition.
QTEST_MAIN(Form2Test)
#include "form2_test.moc"
