#pragma once
// The whole-number field of the settings dialog. Unlike QSpinBox it lets any text be typed: the
// text is read as a number when asked for, anything that is not one reads as 0, and only on
// leaving the field is the text put right (a non-number becomes "0", a number outside the range
// its nearer bound).
#include <QAbstractSpinBox>
#include <cstdint>

class NumberEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit NumberEdit(QWidget* parent = nullptr);

  void SetRange(int minValue, int maxValue);
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }

  // The text as a whole number, not bounded; 0 when it is not one.
  std::int32_t Value() const;
  // Puts the text right as leaving the field does; whether that changed it.
  bool Bound();
  void SetValue(std::int64_t value);
  QString Text() const;

  void stepBy(int steps) override;

 signals:
  // The text changed, by the user or by the program.
  void Changed();

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;
  // The wheel scrolls the form; only the buttons and the arrow keys step.
  void wheelEvent(QWheelEvent* event) override;

 private:
  int minValue_ = 0;
  int maxValue_ = 0;
};
