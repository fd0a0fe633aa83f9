#pragma once
// Edit fields over CP932 byte strings. What the user sees is Unicode; what is stored is bytes,
// and a field the user leaves alone gives back exactly the bytes it was loaded with, even where
// they are not valid CP932 or do not survive a decode and re-encode.
#include <QLineEdit>
#include <QString>
#include <optional>
#include <string_view>

#include "text/bytes.h"

namespace orvane {

// CP932 bytes for display. A byte that is not part of a valid character shows as one character
// of the private range U+F780-U+F7FF (byte 0x80-0xFF), which no CP932 text can hold, so that it
// survives an edit of the characters around it.
QString TextFromBytes(std::string_view cp932);

// The CP932 bytes of a text, the characters of U+F780-U+F7FF giving back their bytes; nothing when
// a character has no CP932 form.
std::optional<Bytes> BytesFromText(const QString& text);

}  // namespace orvane

// A line edit holding a CP932 byte string. An edit that brings in a character CP932 cannot hold,
// or a line break (pasted; it would split the line of the settings or comment file that the text
// goes into), is undone at once and reported by Refused with the message to show.
class TByteEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TByteEdit(QWidget* parent = nullptr);

  void SetBytes(const orvane::Bytes& bytes);
  // The loaded bytes while the text is as loaded, otherwise the bytes of the text.
  orvane::Bytes GetBytes() const;

 signals:
  void Refused(const QString& message);

 private:
  void CheckEdit();

  orvane::Bytes loadedBytes_;
  QString loadedText_;
  QString acceptedText_;  // the last text that CP932 can hold
};
