#include "dialog/number_edit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QWheelEvent>
#include <algorithm>

#include "text/integer.h"

namespace {

// At 35 pixels the usual spin buttons leave no room for two digits; these are a few pixels
// narrower and give them to the text.
class NarrowButtons final : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_SpinBox) return rect;
    constexpr int kGiven = 5;
    if (part == SC_SpinBoxUp || part == SC_SpinBoxDown) rect.setLeft(rect.left() + kGiven);
    if (part == SC_SpinBoxEditField) rect.setRight(rect.right() + kGiven);
    return rect;
  }
};

QStyle* NarrowButtonsStyle() {
  // One for all fields, living as long as the application.
  static QStyle* const style = [] {
    auto* created = new NarrowButtons;
    created->setParent(QCoreApplication::instance());
    return created;
  }();
  return style;
}

}  // namespace

NumberEdit::NumberEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  lineEdit()->setText(QStringLiteral("0"));
  setStyle(NarrowButtonsStyle());
  connect(lineEdit(), &QLineEdit::textChanged, this, &NumberEdit::Changed);
}

void NumberEdit::SetRange(int minValue, int maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
}

std::int32_t NumberEdit::Value() const {
  return orvane::TryParseInt(lineEdit()->text().toStdString()).value_or(0);
}

void NumberEdit::SetValue(std::int64_t value) {
  const QString text = QString::fromStdString(orvane::IntToText(value));
  if (lineEdit()->text() != text) lineEdit()->setText(text);
}

QString NumberEdit::Text() const { return lineEdit()->text(); }

void NumberEdit::stepBy(int steps) {
  SetValue(std::clamp<std::int64_t>(std::int64_t{Value()} + steps, minValue_, maxValue_));
  selectAll();
}

QAbstractSpinBox::StepEnabled NumberEdit::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (Value() < maxValue_) enabled |= StepUpEnabled;
  if (Value() > minValue_) enabled |= StepDownEnabled;
  return enabled;
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // A message box or a menu taking the focus for a moment is not leaving the field.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  Bound();
}

bool NumberEdit::Bound() {
  const auto typed = orvane::TryParseInt(lineEdit()->text().toStdString());
  if (typed && *typed >= minValue_ && *typed <= maxValue_) return false;
  SetValue(std::clamp(typed.value_or(0), minValue_, maxValue_));
  return true;
}

void NumberEdit::wheelEvent(QWheelEvent* event) { event->ignore(); }
