#pragma once
// The about box: the program's name and version and its maker's mark.
#include <QDialog>

class QLabel;
class QPushButton;

class TQuillonVerInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TQuillonVerInfo(QWidget* parent = nullptr);

  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Button1;

 private:
  void Button1Click();
};
