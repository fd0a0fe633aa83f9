#pragma once
// The about box: the program's name and version and its maker's mark.
#include <QDialog>

class QLabel;
class QPushButton;

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

 private:
  void Dismiss();  // okButton_

  // Named after the members without the trailing underscore, for findChild.
  QLabel* makerMark_;
  QLabel* versionLabel_;
  QLabel* makerNameLabel_;
  QPushButton* okButton_;
};
