#pragma once
// Edit fields over CP932 byte strings. What the user sees is Unicode; what is stored is bytes,
// and a field the user leaves alone gives back exactly the bytes it was loaded with, even where
// they are not valid CP932 or do not survive a decode and re-encode; a byte that is not CP932
// survives an edit around it (desktop::EditableText).
#include <QLineEdit>
#include <QString>

#include "text/bytes.h"

// A line edit holding a CP932 byte string. An edit that brings in a character CP932 cannot hold,
// or a line break (pasted; it would split the line of the settings or comment file that the text
// goes into), is undone at once and reported by Refused with the message to show.
class ByteEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ByteEdit(QWidget* parent = nullptr);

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
