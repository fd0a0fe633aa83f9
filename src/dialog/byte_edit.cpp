/*
 * Lets CP932 bytes be edited as text without losing bytes that do not decode. TextFromBytes turns
 * such bytes into private-use characters and BytesFromText turns them back. TByteEdit keeps the
 * loaded bytes with their text, plus the last text that could be encoded, which CheckEdit puts
 * back when it refuses an edit.
 */
#include "dialog/byte_edit.h"

#include <algorithm>

#include "text/cp932.h"
#include "text/messages.h"

namespace orvane {
namespace {

constexpr char32_t kRawByteBase = 0xF700;  // + byte, for bytes 0x80-0xFF

QString RawByte(unsigned char b) {
  const char32_t c = kRawByteBase + b;
  return QString::fromUcs4(&c, 1);
}

}  // namespace

QString TextFromBytes(std::string_view cp932) {
  if (auto utf8 = TryFromCp932(cp932)) return QString::fromStdString(*utf8);
  QString text;
  std::size_t i = 0;
  while (i < cp932.size()) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    // A failed pair gives up only its first byte, so the second is tried again on its own. A lone
    // 0x81 at the end has width 1 and becomes U+F781.
    const std::size_t width = IsLeadByte(b) && i + 1 < cp932.size() ? 2 : 1;
    if (auto utf8 = TryFromCp932(cp932.substr(i, width))) {
      text += QString::fromStdString(*utf8);
      i += width;
    } else {
      text += RawByte(b);
      ++i;
    }
  }
  return text;
}

std::optional<Bytes> BytesFromText(const QString& text) {
  Bytes bytes;
  QString run;
  // Ordinary characters gather in run and are encoded together; flushing before each raw byte
  // keeps the output in order.
  const auto flush = [&] {
    if (run.isEmpty()) return true;
    auto encoded = TryToCp932(run.toStdString());
    if (!encoded) return false;
    bytes += *encoded;
    run.clear();
    return true;
  };
  for (const char32_t c : text.toUcs4()) {
    if (c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF) {
      if (!flush()) return std::nullopt;
      bytes += static_cast<char>(c - kRawByteBase);
    } else {
      run += QString::fromUcs4(&c, 1);
    }
  }
  if (!flush()) return std::nullopt;
  return bytes;
}

}  // namespace orvane

TByteEdit::TByteEdit(QWidget* parent) : QLineEdit(parent) {
  // textChanged also follows setText, so text set by the program is accepted too when it encodes.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (orvane::BytesFromText(text)) acceptedText_ = text;
  });
  connect(this, &QLineEdit::textEdited, this, &TByteEdit::CheckEdit);
}

void TByteEdit::SetBytes(const orvane::Bytes& bytes) {
  loadedBytes_ = bytes;
  loadedText_ = orvane::TextFromBytes(bytes);
  acceptedText_ = loadedText_;
  setText(loadedText_);
}

orvane::Bytes TByteEdit::GetBytes() const {
  // Different CP932 codes can decode to the same character, so encoding untouched text again could
  // change its bytes.
  if (text() == loadedText_) return loadedBytes_;
  return orvane::BytesFromText(text()).value_or(loadedBytes_);
}

void TByteEdit::CheckEdit() {
  // Read the text itself: an input method may report one change twice, the second time after
  // it has been undone.
  const QString edited = text();
  if (edited == acceptedText_) return;
  const bool lineBreak = edited.contains(QLatin1Char('\n')) || edited.contains(QLatin1Char('\r'));
  if (!lineBreak && orvane::BytesFromText(edited)) return;
  // Keeps the number of characters after the cursor: a refused character typed after the A of "AB"
  // leaves the cursor at 2 of 3, and 2 - (3 - 2) puts it back at 1.
  const int cursor = cursorPosition() - static_cast<int>(edited.size() - acceptedText_.size());
  setText(acceptedText_);
  setCursorPosition(std::clamp(cursor, 0, static_cast<int>(acceptedText_.size())));
  const orvane::Bytes& message =
      lineBreak ? orvane::msg::NoLineBreak() : orvane::msg::NoCp932Char();
  emit Refused(QString::fromStdString(orvane::FromCp932(message)));
}
