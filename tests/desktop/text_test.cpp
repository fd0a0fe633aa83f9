// CP932 bytes as the windows show them: read-only text and the text of an edit field.
#include <QTest>

#include "desktop/desktop.h"

using orvane::Bytes;
using orvane::desktop::EditableText;
using orvane::desktop::EditedBytes;
using orvane::desktop::Shown;

Q_DECLARE_METATYPE(Bytes)

class DesktopTextTest : public QObject {
  Q_OBJECT

 private slots:
  void editableTextGivesBackItsBytes_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("kana and ASCII") << Bytes("\x83\x65\x83\x58\x83\x67 ab") << true;
    QTest::newRow("empty") << Bytes() << true;
    QTest::newRow("byte 0x80 alone") << Bytes("a\x80z") << false;
    QTest::newRow("byte 0xFF alone") << Bytes("\xFF") << false;
    QTest::newRow("lead byte at the end") << Bytes("ab\x83") << false;
    QTest::newRow("lead byte before a bad trail") << Bytes("\x83\x0A\x83\x65") << false;
  }
  // Whatever the bytes, the text of an edit field gives them back; only bytes that are not
  // CP932 take the private range, and Shown never does.
  void editableTextGivesBackItsBytes() {
    QFETCH(Bytes, bytes);
    QFETCH(bool, valid);
    const QString text = EditableText(bytes);
    QCOMPARE(EditedBytes(text), std::optional<Bytes>(bytes));
    const auto privateUse = [](const QString& s) {
      const QList<uint> chars = s.toUcs4();
      return std::any_of(chars.begin(), chars.end(),
                         [](uint c) { return c >= 0xF780 && c <= 0xF7FF; });
    };
    QCOMPARE(privateUse(text), !valid);
    if (valid) QCOMPARE(text, Shown(bytes));
    QVERIFY(!privateUse(Shown(bytes)));
    QCOMPARE(Shown(bytes).contains(QChar(0xFFFD)), !valid);
  }

  // A character that CP932 cannot hold has no bytes, even next to a raw byte.
  void textWithoutCp932FormHasNoBytes() {
    QCOMPARE(EditedBytes(QStringLiteral("a\u00E9")), std::nullopt);
    QCOMPARE(EditedBytes(EditableText(Bytes("\x80")) + QChar(0x00E9)), std::nullopt);
  }
};

QTEST_GUILESS_MAIN(DesktopTextTest)
#include "text_test.moc"
