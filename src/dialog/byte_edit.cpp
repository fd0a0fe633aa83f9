#include "dialog/byte_edit.h"

#include <algorithm>

#include "desktop/desktop.h"
#include "text/messages.h"

ByteEdit::ByteEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (orvane::desktop::EditedBytes(text)) acceptedText_ = text;
  });
  connect(this, &QLineEdit::textEdited, this, &ByteEdit::CheckEdit);
}

void ByteEdit::SetBytes(const orvane::Bytes& bytes) {
  loadedBytes_ = bytes;
  loadedText_ = orvane::desktop::EditableText(bytes);
  acceptedText_ = loadedText_;
  setText(loadedText_);
}

orvane::Bytes ByteEdit::GetBytes() const {
  if (text() == loadedText_) return loadedBytes_;
  return orvane::desktop::EditedBytes(text()).value_or(loadedBytes_);
}

void ByteEdit::CheckEdit() {
  // Read the text itself: an input method may report one change twice, the second time after
  // it has been undone.
  const QString edited = text();
  if (edited == acceptedText_) return;
  const bool lineBreak = edited.contains(QLatin1Char('\n')) || edited.contains(QLatin1Char('\r'));
  if (!lineBreak && orvane::desktop::EditedBytes(edited)) return;
  const int cursor = cursorPosition() - static_cast<int>(edited.size() - acceptedText_.size());
  setText(acceptedText_);
  setCursorPosition(std::clamp(cursor, 0, static_cast<int>(acceptedText_.size())));
  const orvane::Bytes& message =
      lineBreak ? orvane::msg::NoLineBreak() : orvane::msg::NoCp932Char();
  emit Refused(orvane::desktop::Shown(message));
}
