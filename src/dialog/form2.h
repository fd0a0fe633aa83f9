#pragma once
// The display-item settings dialog: per display item whether it goes into the comment of the
// shown kind, at which column, with which texts before and after the value; with an example and
// the end column of every item and, on request, a preview of the whole comment.
//
// The dialog edits Settings in memory only, and only when the rows are stored: on closing and on
// a change of kind, both refused while an enabled item would end at column 60 or beyond.
#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

#include "app/platform.h"
#include "settings/settings.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QTimer;
class QWidget;
class TByteEdit;
class TCSpinEdit;

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  TForm2(orvane::Settings& settings, Platform& platform, QWidget* parent = nullptr);

  // The form's events.
  void FormShow();
  void Timer1Timer();
  void ShowExamClick();
  void WritePosChange();
  void FormCloseQuery(bool& CanClose);
  void FormClose();

  // Every opening is centred on the screen.
  void setVisible(bool visible) override;

  // The kind whose layouts the rows hold.
  orvane::CommentKind ShownKind() const { return shownKind_; }

  // The refresh: the main window starts it before it shows the dialog and stops it after the
  // dialog has closed. It ticks every millisecond after a change; with nothing changed it slows
  // to once a second (its interval then reads 1000) until the next change.
  QTimer* Timer1 = nullptr;
  QComboBox* WritePos = nullptr;
  QLabel* AllExam = nullptr;
  QPushButton* ShowExam = nullptr;
  QScrollArea* ScrollArea = nullptr;

  // The rows, one per display item.
  template <class T>
  using Row = std::array<T*, orvane::kItemCount>;
  Row<QCheckBox> Check{};
  Row<TCSpinEdit> FrontPos{};
  Row<QLineEdit> EndPos{};
  Row<TByteEdit> FrontText{};
  Row<TByteEdit> BackText{};
  Row<QLabel> Example{};

 protected:
  void showEvent(QShowEvent* event) override;
  // Every way of closing (the close box, done, accept, reject) asks FormCloseQuery first.
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildDesign();
  void FormCreate();

  void MarkDirty();
  void LoadRows(orvane::CommentKind kind);
  void StoreRows(orvane::CommentKind kind);
  bool CheckEndColumns();
  void BuildPreview();
  void SetEnd(int row, std::int64_t value);
  void PutSelector(orvane::CommentKind kind);
  void ShowMessage(const orvane::Bytes& message);

  orvane::Settings& settings_;
  Platform& platform_;
  QWidget* content_ = nullptr;

  // The six templates of row 0; FormCreate builds the rows from them and destroys them.
  QCheckBox* CheckTemp = nullptr;
  TCSpinEdit* FrontPosTemp = nullptr;
  QLineEdit* EndPosTemp = nullptr;
  TByteEdit* FrontTextTemp = nullptr;
  TByteEdit* BackTextTemp = nullptr;
  QLabel* ExampleTemp = nullptr;

  orvane::CommentKind shownKind_ = orvane::CommentKind::Prediction;
  std::array<bool, orvane::kItemCount> previousEnabled_{};
  // What the example labels and end fields show, as bytes and numbers.
  std::array<orvane::ItemLayout, orvane::kItemCount> examples_{};
  std::array<std::int64_t, orvane::kItemCount> endValues_{};
  // Whether a field changed since the last refresh; a refresh of unchanged fields changes nothing.
  bool dirty_ = true;
  bool shownBefore_ = false;
};
