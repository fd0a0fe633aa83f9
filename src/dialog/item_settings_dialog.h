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
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "convert/run_control.h"
#include "desktop/platform.h"
#include "input/prepare.h"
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
class ByteEdit;
class HorseList;
namespace orvane {
class RealDataFile;
}
class NumberEdit;

class ItemSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  ItemSettingsDialog(orvane::Settings& settings, orvane::desktop::Platform& platform,
                     QWidget* parent = nullptr);
  ~ItemSettingsDialog() override;

  // On every showing: the rows of the kind the selector shows, and the preview.
  void LoadShownKind();
  // A tick of refreshTimer_: the examples and end columns of the rows, if anything changed.
  void Refresh();
  void ShowPreview();  // previewButton_
  // realDataButton_: a ZARN file of a comment kind for the preview, whose horses the horse
  // selector then lists; the preview shows the chosen horse's comment as an import of the file
  // would write it (PreviewComment), the pictures when the selector's first entry is chosen.
  // Reading the file and each preview of it run off the window's thread (RealDataFile holds
  // only where the horses are); the file is let go when the dialog closes.
  void ChooseRealData();
  void ChangeKind();  // kindSelector_
  // Whether the dialog may close: not while an enabled item would end at column 60 or beyond.
  bool MayClose();
  void StoreOnClose();

  // Every opening is centred on the screen.
  void setVisible(bool visible) override;

  // The kind whose layouts the rows hold.
  orvane::CommentKind ShownKind() const { return shownKind_; }

  // The refresh (refreshTimer_): the main window starts it before it shows the dialog and stops it
  // after the dialog has closed. It ticks every millisecond after a change; with nothing changed
  // it slows to once a second (its interval then reads 1000) until the next change.
  void StartRefresh();
  void StopRefresh();

 protected:
  void showEvent(QShowEvent* event) override;
  // Every way of closing (the close box, done, accept, reject) asks MayClose first.
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildDesign();
  void BuildRows();
  // Names every field of a row for a screen reader: the item and what the field is.
  void DescribeRow(int row);
  void SetTabOrder();

  void MarkDirty();
  void RefreshRow(int row);
  void BoundPositions();
  void LoadRows(orvane::CommentKind kind);
  void StoreRows(orvane::CommentKind kind);
  bool CheckEndColumns();
  void BuildPreview();
  std::optional<orvane::Bytes> RealDataPreview();
  // Runs work off the window's thread (desktop::WaitOffThread) with the rows off; false when it
  // raised an error, which is then shown.
  bool ReadOffThread(const orvane::Bytes& file,
                     const std::function<void(const orvane::RunControl&)>& work);
  void ForgetRealData();
  void SetEnd(int row, std::int64_t value);
  void PutSelector(orvane::CommentKind kind);
  void ShowMessage(const orvane::Bytes& message);

  orvane::Settings& settings_;
  orvane::desktop::Platform& platform_;

  // The widgets carry their members' names without the trailing underscore as objectNames; a
  // row's widgets add the row's number, from 0 ("enabledBox0" .. "enabledBox66").
  QTimer* refreshTimer_ = nullptr;
  QComboBox* kindSelector_ = nullptr;  // the comment kind whose rows are shown
  QLabel* previewLabel_ = nullptr;     // the whole comment, as the enabled rows build it
  QPushButton* previewButton_ = nullptr;
  QPushButton* realDataButton_ = nullptr;
  QComboBox* horseSelector_ = nullptr;  // the pictures, then the horses of the real data
  QScrollArea* scrollArea_ = nullptr;
  QWidget* content_ = nullptr;

  // The rows, one per display item.
  template <class T>
  using Row = std::array<T*, orvane::kItemCount>;
  Row<QCheckBox> enabledBoxes_{};
  Row<NumberEdit> frontPosEdits_{};
  Row<QLineEdit> endColumnFields_{};  // read-only: the column where the item ends
  Row<ByteEdit> frontTextEdits_{};
  Row<ByteEdit> backTextEdits_{};
  Row<QLabel> exampleLabels_{};

  // The six templates of row 0; BuildRows builds the rows from them and destroys them.
  QCheckBox* enabledBoxTemplate_ = nullptr;
  NumberEdit* frontPosTemplate_ = nullptr;
  QLineEdit* endColumnTemplate_ = nullptr;
  ByteEdit* frontTextTemplate_ = nullptr;
  ByteEdit* backTextTemplate_ = nullptr;
  QLabel* exampleTemplate_ = nullptr;

  orvane::CommentKind shownKind_ = orvane::CommentKind::Prediction;
  std::array<bool, orvane::kItemCount> previousEnabled_{};
  // What the example labels and end fields show, as bytes and numbers.
  std::array<orvane::ItemLayout, orvane::kItemCount> examples_{};
  std::array<std::int64_t, orvane::kItemCount> endValues_{};
  // Whether a field changed since the last refresh; a refresh of unchanged fields changes nothing.
  bool dirty_ = true;
  bool shownBefore_ = false;

  // The file chosen for the preview; the horse selector's entries after the first are its
  // horses, in order (horses_).
  std::unique_ptr<orvane::RealDataFile> realData_;
  orvane::Bytes realDataName_;  // its name, without folder
  HorseList* horses_ = nullptr;
  // While the file or a preview of it is read off the window's thread, the rows are off and the
  // dialog does not close.
  bool reading_ = false;
};
