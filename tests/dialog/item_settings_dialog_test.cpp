#include "dialog/item_settings_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "convert/command.h"
#include "convert/comment_file.h"
#include "convert/importers.h"
#include "desktop/children.h"
#include "desktop/desktop.h"
#include "desktop/scripted_platform.h"
#include "desktop/window_frame.h"
#include "dialog/byte_edit.h"
#include "dialog/number_edit.h"
#include "settings/catalogue.h"
#include "settings/settings.h"
#include "text/cp932.h"
#include "text/lines.h"
#include "text/messages.h"

using orvane::Bytes;
using orvane::CommentKind;
using orvane::ToCp932;

namespace {

// The dialog's widgets by their objectNames; a row's name ends in its number.
template <class T>
T* RowChild(const ItemSettingsDialog& d, const char* name, int row) {
  return Child<T>(d, QLatin1StringView(name) + QString::number(row));
}
QCheckBox* EnabledBox(const ItemSettingsDialog& d, int row) {
  return RowChild<QCheckBox>(d, "enabledBox", row);
}
NumberEdit* FrontPosEdit(const ItemSettingsDialog& d, int row) {
  return RowChild<NumberEdit>(d, "frontPosEdit", row);
}
QLineEdit* EndColumnField(const ItemSettingsDialog& d, int row) {
  return RowChild<QLineEdit>(d, "endColumnField", row);
}
ByteEdit* FrontTextEdit(const ItemSettingsDialog& d, int row) {
  return RowChild<ByteEdit>(d, "frontTextEdit", row);
}
ByteEdit* BackTextEdit(const ItemSettingsDialog& d, int row) {
  return RowChild<ByteEdit>(d, "backTextEdit", row);
}
QLabel* ExampleLabel(const ItemSettingsDialog& d, int row) {
  return RowChild<QLabel>(d, "exampleLabel", row);
}
QComboBox* KindSelector(const ItemSettingsDialog& d) { return Child<QComboBox>(d, "kindSelector"); }
QPushButton* PreviewButton(const ItemSettingsDialog& d) {
  return Child<QPushButton>(d, "previewButton");
}
QScrollArea* ScrollArea(const ItemSettingsDialog& d) { return Child<QScrollArea>(d, "scrollArea"); }
QTimer* RefreshTimer(const ItemSettingsDialog& d) { return Child<QTimer>(d, "refreshTimer"); }

QString Shown(const Bytes& cp932) { return orvane::desktop::EditableText(cp932); }
// The message of an item that ends too far: the one text, then the item and its end.
QString TooLong(int row, int end) {
  return QString::fromStdString(
      orvane::FromCp932(orvane::msg::TooLong() + "\n" +
                        orvane::msg::Format(orvane::msg::Format(orvane::msg::TooLongItem(),
                                                                orvane::CatalogueItem(row).label),
                                            std::to_string(end))));
}

// The settings after a first start, and the dialog over them, opened as the main window opens
// it but with the refresh left to the test, one tick at a time.
struct Fixture {
  Fixture() { orvane::SetDefaultSettings(settings, "/host/"); }
  ItemSettingsDialog& Open() {
    dialog = std::make_unique<ItemSettingsDialog>(settings, platform);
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
    for (int i = 0; i < times; ++i) dialog->Refresh();
  }
  // Closes the dialog as its close box does; whether it closed.
  bool Close() {
    dialog->close();
    return !dialog->isVisible();
  }
  QString Preview() const { return Child<QLabel>(*dialog, "previewLabel")->text(); }

  orvane::Settings settings;
  ScriptedPlatform platform;
  std::unique_ptr<ItemSettingsDialog> dialog;
};

Bytes Blanks(std::size_t n) { return Bytes(n, ' '); }

// Text as an input method commits it, the way Japanese (and any other non-ASCII text) is typed.
void Commit(QWidget* widget, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

class ItemSettingsDialogTest : public QObject {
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
  void StoringBoundsThePositionBeingTyped_data();
  void StoringBoundsThePositionBeingTyped();
  void RefusedInputIsUndone_data();
  void RefusedInputIsUndone();
  void UntouchedFieldsKeepTheirBytes();
  void ImportWritesWhatThePreviewShowed();
  void RunningRefreshFollowsEditsAfterIdling();
  void RealDataPreviewIsTheCommentTheImportWrites_data();
  void RealDataPreviewIsTheCommentTheImportWrites();
  void RealDataOfNoCommentKindIsRefused();
  void TabGoesThroughTheRowsBeforeTheButtons();
  void RealDataReadIsStoppableAndLetGoOnClosing();
};

void ItemSettingsDialogTest::RowsAreBuiltAtTheirPlaces() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  QCOMPARE(EnabledBox(d, 0)->geometry(), QRect(8, 32, 15, 17));
  QCOMPARE(FrontPosEdit(d, 66)->geometry(), QRect(31, 30 + 16 * 66, 35, 21));
  QCOMPARE(EndColumnField(d, 40)->geometry(), QRect(72, 30 + 16 * 40, 27, 20));
  QVERIFY(!EndColumnField(d, 40)->isEnabled());
  QCOMPARE(FrontTextEdit(d, 1)->geometry(), QRect(210, 29 + 16, 55, 20));
  QCOMPARE(BackTextEdit(d, 2)->geometry(), QRect(290, 29 + 32, 55, 20));
  QCOMPARE(ExampleLabel(d, 3)->geometry(), QRect(408, 34 + 48, 76, 12));
  QCOMPARE(FrontPosEdit(d, 5)->MaxValue(), 60);
  // 512 x 441 is the outer size; inside the nominal frame the bottom of the scroll range is 736,
  // where the dialog opens, or the bottom of a shorter range where the real frame is thinner.
  QCOMPARE(d.size().grownBy(orvane::desktop::VisibleFrame(d)), QSize(512, 441));
  QCOMPARE(ScrollArea(d)->widget()->height(), 1150);
  const QScrollBar* scroll = ScrollArea(d)->verticalScrollBar();
  QCOMPARE(scroll->value(), std::min(736, scroll->maximum()));
  QCOMPARE(KindSelector(d)->currentText(), QStringLiteral("予想コメント"));
  QCOMPARE(PreviewButton(d)->text(), QStringLiteral("表示"));
  QCOMPARE(RefreshTimer(d)->interval(), 1);
  QVERIFY(!RefreshTimer(d)->isActive());
  // The rows hold the loaded layouts, and the first preview was built from them.
  QCOMPARE(FrontTextEdit(d, 0)->text(), QStringLiteral("IDM:"));
  QCOMPARE(ExampleLabel(d, 0)->text(), QStringLiteral("IDM:ZZ9.9 "));
  QCOMPARE(f.Preview(), Shown(Blanks(60)));
}

void ItemSettingsDialogTest::NewlyEnabledRowGoesAfterTheFurthestEnd() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  EnabledBox(d, 0)->click();
  f.Tick();
  QCOMPARE(FrontPosEdit(d, 0)->Value(), 0);  // nothing else ends after column 0
  QCOMPARE(EndColumnField(d, 0)->text(), QStringLiteral("9"));
  EnabledBox(d, 23)->click();
  f.Tick();
  QCOMPARE(FrontPosEdit(d, 23)->Text(), QStringLiteral("10"));
  f.Tick();
  QCOMPARE(EndColumnField(d, 23)->text(), QStringLiteral("20"));  // "調指:ZZ9.9 " is 11 bytes

  // Placing never goes beyond column 60.
  FrontPosEdit(d, 23)->SetValue(55);
  f.Tick();
  EnabledBox(d, 1)->click();
  f.Tick();
  QCOMPARE(FrontPosEdit(d, 1)->Value(), 60);
}

void ItemSettingsDialogTest::DisabledRowLosesItsPosition() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 0, ToCp932("IDM:"), " "};
  f.settings.Layout(5, CommentKind::Prediction) = {true, 20, ToCp932("距:"), " "};
  ItemSettingsDialog& d = f.Open();
  EnabledBox(d, 5)->click();
  f.Tick();
  QCOMPARE(FrontPosEdit(d, 5)->Value(), 0);
  QCOMPARE(EndColumnField(d, 5)->text(), QStringLiteral("0"));
  EnabledBox(d, 5)->click();
  f.Tick();
  QCOMPARE(FrontPosEdit(d, 5)->Value(), 10);
}

void ItemSettingsDialogTest::EndAtColumn60IsRefused_data() {
  QTest::addColumn<QString>("action");
  QTest::newRow("表示") << "show";
  QTest::newRow("close") << "close";
  QTest::newRow("kind") << "kind";
}

void ItemSettingsDialogTest::EndAtColumn60IsRefused() {
  QFETCH(QString, action);
  Fixture f;
  // Row 2 ends at 59 and fits; rows 0 and 7 are made to end at 60 and 62.
  f.settings.Layout(0, CommentKind::Prediction) = {true, 40, ToCp932("IDM:"), " "};
  f.settings.Layout(2, CommentKind::Prediction) = {true, 40, ToCp932("情:"), Blanks(12)};
  f.settings.Layout(7, CommentKind::Prediction) = {true, 49, ToCp932("ロ:"), " "};
  ItemSettingsDialog& d = f.Open();
  QVERIFY(f.platform.messages.isEmpty());
  FrontTextEdit(d, 0)->SetBytes(ToCp932("IDM:abcdefghij"));  // 40 + 20 - 1 = 59, still fits
  FrontTextEdit(d, 7)->SetBytes(ToCp932("ロ:abcdefg"));      // 49 + 15 - 1 = 63
  FrontPosEdit(d, 0)->SetValue(41);                          // 60
  f.Tick();
  const orvane::Settings before = f.settings;
  const QString preview = f.Preview();

  if (action == "show") {
    QTest::mouseClick(PreviewButton(d), Qt::LeftButton);
    QCOMPARE(f.Preview(), preview);
  } else if (action == "close") {
    QVERIFY(!f.Close());
  } else {
    KindSelector(d)->setCurrentIndex(1);
    QCOMPARE(KindSelector(d)->currentText(), QStringLiteral("予想コメント"));
    QCOMPARE(d.ShownKind(), CommentKind::Prediction);
  }
  QCOMPARE(f.platform.messages, QStringList({TooLong(0, 60), TooLong(7, 62)}));
  QVERIFY(f.settings == before);
  QCOMPARE(FrontPosEdit(d, 0)->Value(), 41);  // the rows keep what was entered

  FrontPosEdit(d, 0)->SetValue(40);
  FrontPosEdit(d, 7)->SetValue(45);
  f.Tick();
  QVERIFY(f.Close());
  QCOMPARE(f.platform.messages.size(), 2);
}

void ItemSettingsDialogTest::LayoutsThatAreTooLongComplainOnOpening() {
  Fixture f;
  f.settings.Layout(3, CommentKind::Prediction) = {true, 58, ToCp932("総:"), " "};
  ItemSettingsDialog& d = f.Open();
  QCOMPARE(f.platform.messages, QStringList({TooLong(3, 66)}));
  QCOMPARE(EndColumnField(d, 3)->text(), QStringLiteral("66"));
  QCOMPARE(f.Preview(), QString());
}

void ItemSettingsDialogTest::PreviewPlacesRowsInRowOrder() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 0, ToCp932("IDM:"), " "};
  f.settings.Layout(1, CommentKind::Prediction) = {true, 2, "", ""};
  f.settings.Layout(4, CommentKind::Prediction) = {true, 30, ToCp932("脚:"), ""};
  f.settings.Layout(3, CommentKind::Prediction) = {true, 30, ToCp932("総:"), ToCp932("ＸＸＸ")};
  ItemSettingsDialog& d = f.Open();
  // Row 1 covers the middle of row 0; row 4 covers the start of row 3, whose tail stays.
  const Bytes expected = "IDZZ9.9.9 " + Blanks(20) + ToCp932("脚:逃9.9ＸＸＸ") + Blanks(16);
  QCOMPARE(expected.size(), std::size_t{60});
  QCOMPARE(f.Preview(), Shown(expected));

  EnabledBox(d, 4)->click();
  f.Tick();
  QTest::mouseClick(PreviewButton(d), Qt::LeftButton);
  QCOMPARE(f.Preview(), Shown("IDZZ9.9.9 " + Blanks(20) + ToCp932("総:ZZ9.9ＸＸＸ") + Blanks(16)));
}

void ItemSettingsDialogTest::ChangingKindStoresAndRestores() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Result) = {true, 12, ToCp932("結:"), "/"};
  ItemSettingsDialog& d = f.Open();
  EnabledBox(d, 0)->click();
  f.Type(FrontTextEdit(d, 0), "X");
  f.Tick();

  KindSelector(d)->setCurrentIndex(1);
  QCOMPARE(d.ShownKind(), CommentKind::Result);
  QVERIFY((f.settings.Layout(0, CommentKind::Prediction) ==
           orvane::ItemLayout{true, 0, ToCp932("IDM:X"), " "}));
  QVERIFY(EnabledBox(d, 0)->isChecked());
  QCOMPARE(FrontPosEdit(d, 0)->Value(), 12);
  QCOMPARE(FrontTextEdit(d, 0)->text(), QStringLiteral("結:"));
  QCOMPARE(f.Preview(), Shown(Blanks(12) + ToCp932("結:ZZ9.9/") + Blanks(39)));

  BackTextEdit(d, 0)->SetBytes("");
  KindSelector(d)->setCurrentIndex(0);
  QCOMPARE(d.ShownKind(), CommentKind::Prediction);
  QCOMPARE(f.settings.Layout(0, CommentKind::Result).backText, Bytes());
  QCOMPARE(FrontTextEdit(d, 0)->text(), QStringLiteral("IDM:X"));
  QVERIFY(EnabledBox(d, 0)->isChecked());
  QVERIFY(f.platform.messages.isEmpty());
}

void ItemSettingsDialogTest::OtherSelectorTextReadsAndStoresNothing() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  EnabledBox(d, 0)->click();
  f.Tick();
  const orvane::Settings before = f.settings;
  KindSelector(d)->setEditText(QStringLiteral("結果"));
  KindSelector(d)->setEditText(QStringLiteral("予想コメン"));
  QVERIFY(f.settings == before);
  QVERIFY(EnabledBox(d, 0)->isChecked());
  KindSelector(d)->setEditText(QStringLiteral("結果コメント"));
  QCOMPARE(d.ShownKind(), CommentKind::Result);
  QVERIFY(f.settings.Layout(0, CommentKind::Prediction).enabled);
  KindSelector(d)->setEditText(QStringLiteral("予想"));

  // With no cancel button, Esc closes nothing.
  QTest::keyClick(FrontTextEdit(d, 3), Qt::Key_Escape);
  QVERIFY(d.isVisible());
  // Closing stores under the kind shown and names it again.
  EnabledBox(d, 1)->click();
  QVERIFY(f.Close());
  QVERIFY(f.settings.Layout(1, CommentKind::Result).enabled);
  QCOMPARE(KindSelector(d)->currentText(), QStringLiteral("結果コメント"));
}

void ItemSettingsDialogTest::OpenCloseAfterOneTickZeroesDisabledPositions() {
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 5, ToCp932("IDM:"), " "};
  f.settings.Layout(3, CommentKind::Prediction).frontPos = 25;
  f.settings.Layout(9, CommentKind::Prediction).frontPos = 75;
  f.settings.Layout(3, CommentKind::Result).frontPos = 7;
  orvane::Settings expected = f.settings;
  expected.Layout(3, CommentKind::Prediction).frontPos = 0;
  expected.Layout(9, CommentKind::Prediction).frontPos = 0;

  ItemSettingsDialog& d = f.Open();
  QCOMPARE(EndColumnField(d, 3)->text(),
           QStringLiteral("25"));  // a disabled row ends where it starts
  f.Tick();
  QVERIFY(f.Close());
  QVERIFY(f.settings == expected);
}

void ItemSettingsDialogTest::PositionField_data() {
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

void ItemSettingsDialogTest::PositionField() {
  QFETCH(QString, typed);
  QFETCH(int, read);
  QFETCH(QString, left);
  Fixture f;
  f.settings.Layout(0, CommentKind::Prediction) = {true, 30, ToCp932("IDM:"), " "};
  ItemSettingsDialog& d = f.Open();
  FrontPosEdit(d, 0)->setFocus();
  FrontPosEdit(d, 0)->selectAll();
  QTest::keyClick(FrontPosEdit(d, 0), Qt::Key_Delete);
  QTest::keyClicks(FrontPosEdit(d, 0), typed);
  f.Tick();
  QCOMPARE(FrontPosEdit(d, 0)->Text(), typed);
  QCOMPARE(FrontPosEdit(d, 0)->Value(), read);
  QCOMPARE(EndColumnField(d, 0)->text(), QString::number(read + 9));

  FrontTextEdit(d, 0)->setFocus();
  QCOMPARE(FrontPosEdit(d, 0)->Text(), left);
}

void ItemSettingsDialogTest::PositionFieldStepsWithinBounds() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  NumberEdit* field = FrontPosEdit(d, 0);
  field->stepBy(-1);
  QCOMPARE(field->Text(), QStringLiteral("0"));
  field->SetValue(59);
  field->stepBy(1);
  field->stepBy(1);
  QCOMPARE(field->Text(), QStringLiteral("60"));
}

void ItemSettingsDialogTest::StoringBoundsThePositionBeingTyped_data() {
  QTest::addColumn<QString>("store");  // how the rows are stored: "close" or "kind"
  QTest::addColumn<int>("backBlanks");
  QTest::addColumn<bool>("stored");
  QTest::newRow("close box") << "close" << 1 << true;
  QTest::newRow("change of kind") << "kind" << 1 << true;
  // At -5 the text ends at column 55, at the bounded 0 it ends at 60.
  QTest::newRow("ends at 60 once bounded") << "close" << 52 << false;
}

// Closing or changing the kind with the focus still in a position field stores the position the
// field would show once left, and checks the end column of that position.
void ItemSettingsDialogTest::StoringBoundsThePositionBeingTyped() {
  QFETCH(QString, store);
  QFETCH(int, backBlanks);
  QFETCH(bool, stored);
  Fixture f;
  const Bytes back = Blanks(std::size_t(backBlanks));
  f.settings.Layout(0, CommentKind::Prediction) = {true, 30, ToCp932("IDM:"), back};
  ItemSettingsDialog& d = f.Open();
  f.platform.TakeMessages();  // a text too long at column 30
  NumberEdit* field = FrontPosEdit(d, 0);
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, "-5");
  f.Tick();
  QVERIFY(field->hasFocus());
  const orvane::Settings before = f.settings;

  if (store == "close") {
    QCOMPARE(f.Close(), stored);
  } else {
    KindSelector(d)->setCurrentIndex(1);
    QCOMPARE(d.ShownKind(), CommentKind::Result);
  }
  if (stored) {
    QCOMPARE(f.settings.Layout(0, CommentKind::Prediction),
             (orvane::ItemLayout{true, 0, ToCp932("IDM:"), back}));
    QVERIFY(f.platform.messages.isEmpty());
  } else {
    QVERIFY(f.settings == before);
    QCOMPARE(field->Text(), QStringLiteral("0"));
    QCOMPARE(EndColumnField(d, 0)->text(), QStringLiteral("60"));
    QCOMPARE(f.platform.messages, QStringList({TooLong(0, 60)}));
  }
}

void ItemSettingsDialogTest::RefusedInputIsUndone_data() {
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

void ItemSettingsDialogTest::RefusedInputIsUndone() {
  QFETCH(bool, paste);
  QFETCH(QString, input);
  QFETCH(QString, message);
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  ByteEdit* field = FrontTextEdit(d, 0);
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

void ItemSettingsDialogTest::UntouchedFieldsKeepTheirBytes() {
  Fixture f;
  // A lone trail byte and a lead byte before a blank are not CP932; 0xED40 is, but its character
  // is written back as 0xFA5C by a plain re-encoding.
  const Bytes odd =
      "\xFF"
      "A\x81 \xED\x40";
  f.settings.Layout(0, CommentKind::Prediction).frontText = odd;
  f.settings.Layout(0, CommentKind::Prediction).backText = odd;
  ItemSettingsDialog& d = f.Open();
  f.Type(BackTextEdit(d, 0), "Z");
  f.Tick();
  QVERIFY(f.platform.messages.isEmpty());
  QVERIFY(f.Close());
  QCOMPARE(f.settings.Layout(0, CommentKind::Prediction).frontText, odd);
  QCOMPARE(f.settings.Layout(0, CommentKind::Prediction).backText,
           "\xFF"
           "A\x81 \xFA\x5CZ");
}

void ItemSettingsDialogTest::ImportWritesWhatThePreviewShowed() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  EnabledBox(d, 0)->click();
  f.Tick();
  EnabledBox(d, 23)->click();
  f.Tick(2);
  QTest::mouseClick(PreviewButton(d), Qt::LeftButton);
  const Bytes preview = orvane::desktop::EditedBytes(f.Preview()).value();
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

void ItemSettingsDialogTest::RunningRefreshFollowsEditsAfterIdling() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  RefreshTimer(d)->start();
  QTest::qWait(50);
  f.Type(BackTextEdit(d, 4), "!");
  QTRY_COMPARE_WITH_TIMEOUT(ExampleLabel(d, 4)->text(), QStringLiteral("脚:逃 !"), 500);
  QTest::qWait(50);
  EnabledBox(d, 4)->click();
  QTRY_COMPARE_WITH_TIMEOUT(EndColumnField(d, 4)->text(), QStringLiteral("6"), 500);
  QVERIFY(RefreshTimer(d)->isActive());
}

// A sample of each comment kind previewed for one horse with the samples' layouts, one of them
// edited on screen and not yet stored, over a data folder where the horse already has a
// hand-written comment in both files: the preview is the comment that a real import of the file
// then writes with the layouts stored, and nothing is written before that import.
void ItemSettingsDialogTest::RealDataPreviewIsTheCommentTheImportWrites_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("firstHorse");  // the list's first horse: key and name
  QTest::newRow("horse data, prediction")
      << "KYA061217.txt" << int(CommentKind::Prediction) << "0606561101 アオバノカゼ";
  QTest::newRow("results, result comment")
      << "SEA061217.txt" << int(CommentKind::Result) << "0606561101 アオバノカゼ";
  // Pre-race records carry no name.
  QTest::newRow("pre-race data, prediction")
      << "TY061217.txt" << int(CommentKind::Prediction) << "0606561101";
}
void ItemSettingsDialogTest::RealDataPreviewIsTheCommentTheImportWrites() {
  QFETCH(QString, file);
  QFETCH(int, kind);
  const auto commentKind = static_cast<CommentKind>(kind);
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkpath("VORTAN/MDATA"));
  const Bytes host = dir.path().toStdString() + "/VORTAN/";
  const Bytes horse = "0606561102";
  const Bytes memo = Blanks(50) + ToCp932("手書きメモ");
  for (const auto& [k, digit] :
       {std::pair{CommentKind::Prediction, '0'}, {CommentKind::Result, '1'}})
    orvane::WriteLines(orvane::CommentFilePath(host, k, "060656"),
                       {"0606561101" + Bytes(1, digit) + "other", horse + digit + memo});
  const Bytes chosen = ORVANE_SOURCE_DIR "/samples/" + file.toStdString();

  Fixture f;
  orvane::LoadSettings(f.settings, ORVANE_SOURCE_DIR "/samples/Orvane.ini", host);
  f.settings.hostFolder = host;
  ItemSettingsDialog& d = f.Open();
  if (commentKind == CommentKind::Result) KindSelector(d)->setCurrentIndex(1);
  const QString pictures = f.Preview();
  // The first enabled row gets another front text on screen only.
  int edited = 0;
  while (!EnabledBox(d, edited)->isChecked()) ++edited;
  FrontTextEdit(d, edited)->SetBytes("#");
  const Bytes before = orvane::ReadFileBytes(orvane::CommentFilePath(host, commentKind, "060656"));

  f.platform.AnswerFile(QString::fromStdString(chosen));
  QTest::mouseClick(Child<QPushButton>(d, "realDataButton"), Qt::LeftButton);
  QCOMPARE(f.platform.TakeMessages(), QStringList{});
  QComboBox* horses = Child<QComboBox>(d, "horseSelector");
  QCOMPARE(horses->count(), 18);  // the pictures and 17 horses
  QTEST(horses->itemText(1), "firstHorse");
  horses->setCurrentIndex(2);
  QCOMPARE(horses->currentText().left(10), QString::fromStdString(horse));
  const QString preview = f.Preview();
  QCOMPARE(orvane::ReadFileBytes(orvane::CommentFilePath(host, commentKind, "060656")), before);
  // The hand-written memo shows where no item of the prediction layouts covers it.
  QVERIFY2(preview.endsWith(QStringLiteral("メモ")) || commentKind == CommentKind::Result,
           qPrintable(preview));

  // The first entry puts the pictures back.
  horses->setCurrentIndex(0);
  FrontTextEdit(d, edited)->SetBytes(f.settings.Layout(edited, commentKind).frontText);
  f.Tick();
  QTest::mouseClick(PreviewButton(d), Qt::LeftButton);
  QCOMPARE(f.Preview(), pictures);
  FrontTextEdit(d, edited)->SetBytes("#");
  f.Tick();
  QVERIFY(f.Close());

  QCOMPARE(
      orvane::RunCommand(*orvane::KindOfName(orvane::NamePart(chosen)), chosen, f.settings).outcome,
      orvane::CommandOutcome::Completed);
  const orvane::Lines written =
      orvane::ReadLines(orvane::CommentFilePath(host, commentKind, "060656"));
  const auto line = std::find_if(written.begin(), written.end(),
                                 [&](const Bytes& l) { return l.starts_with(horse); });
  QVERIFY(line != written.end());
  QCOMPARE(preview, Shown(line->substr(11)));
}

void ItemSettingsDialogTest::RealDataOfNoCommentKindIsRefused() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  const QString pictures = f.Preview();
  for (const char* name : {"OZ061217.lzh", "README.md"}) {
    f.platform.AnswerFile(ORVANE_SOURCE_DIR "/samples/" + QString(name));
    QTest::mouseClick(Child<QPushButton>(d, "realDataButton"), Qt::LeftButton);
  }
  QCOMPARE(f.platform.TakeMessages(),
           (QStringList{Shown(orvane::msg::NoCommentData()), Shown(orvane::msg::NotZarnData())}));
  QVERIFY(!Child<QComboBox>(d, "horseSelector")->isEnabled());
  QCOMPARE(f.Preview(), pictures);
}

// Tab from the kind goes through the rows from the top, each left to right, and only then to the
// real data, the horse and 表示.
void ItemSettingsDialogTest::TabGoesThroughTheRowsBeforeTheButtons() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  QStringList expected{"kindSelector"};
  for (int i = 0; i < orvane::kItemCount; ++i) {
    for (const char* field : {"enabledBox", "frontPosEdit", "frontTextEdit", "backTextEdit"})
      expected << QLatin1StringView(field) + QString::number(i);
  }
  expected << "realDataButton"
           << "horseSelector"
           << "previewButton";
  QStringList chain;
  QWidget* widget = KindSelector(d);
  do {
    if (expected.contains(widget->objectName()) && !chain.contains(widget->objectName()))
      chain << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != KindSelector(d));
  QCOMPARE(chain, expected);
}

// The real data is read with a progress dialog whose キャンセル leaves the selector as it was; a
// file that was read is let go when the dialog closes, and the next opening shows the pictures.
void ItemSettingsDialogTest::RealDataReadIsStoppableAndLetGoOnClosing() {
  Fixture f;
  ItemSettingsDialog& d = f.Open();
  const QString pictures = f.Preview();
  QComboBox* horses = Child<QComboBox>(d, "horseSelector");
  const QString sample = ORVANE_SOURCE_DIR "/samples/KYA061217.txt";

  f.platform.CancelProgress();
  f.platform.AnswerFile(sample);
  QTest::mouseClick(Child<QPushButton>(d, "realDataButton"), Qt::LeftButton);
  QCOMPARE(f.platform.progressStarts, 1);
  QCOMPARE(f.platform.TakeMessages(), QStringList{});
  QCOMPARE(horses->count(), 1);
  QVERIFY(!horses->isEnabled());
  QCOMPARE(f.Preview(), pictures);

  f.platform.AnswerFile(sample);
  QTest::mouseClick(Child<QPushButton>(d, "realDataButton"), Qt::LeftButton);
  QCOMPARE(horses->count(), 18);
  QVERIFY(horses->isEnabled());
  QVERIFY(f.Close());
  QCOMPARE(horses->count(), 1);
  QVERIFY(!horses->isEnabled());
  d.show();
  QCOMPARE(f.Preview(), pictures);
}

QTEST_MAIN(ItemSettingsDialogTest)
#include "item_settings_dialog_test.moc"
