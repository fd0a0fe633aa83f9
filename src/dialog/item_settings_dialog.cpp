#include "dialog/item_settings_dialog.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "convert/placement.h"
#include "convert/preview.h"
#include "desktop/desktop.h"
#include "dialog/byte_edit.h"
#include "dialog/number_edit.h"
#include "settings/catalogue.h"
#include "text/cp932.h"
#include "text/integer.h"
#include "text/messages.h"

using orvane::Bytes;
using orvane::CommentKind;
using orvane::kCommentWidth;
using orvane::kItemCount;
using orvane::desktop::ConnectGuarded;
using orvane::desktop::Guarded;
using orvane::desktop::Named;
using orvane::desktop::Shown;

namespace {

QString PredictionName() { return Shown(orvane::msg::PredictionComment()); }
QString ResultName() { return Shown(orvane::msg::ResultComment()); }

// The window, frame included. Inside the nominal frame the scroll area is 414 pixels high, and
// 1150 - 414 = 736 is the bottom of the scroll range, where the dialog opens.
constexpr QSize kOuterSize(512, 441);
constexpr int kScrollHeight = 1150;
constexpr int kOpeningScroll = 736;
constexpr int kRowPitch = 16;
constexpr int kMaxPosition = 60;
// The refresh runs every millisecond while there is something to refresh; with nothing changed
// a tick changes nothing, so the timer slows down until the next change instead of waking the
// program a thousand times a second for nothing.
constexpr int kRefreshInterval = 1;
constexpr int kIdleInterval = 1000;

const QColor kAqua(0, 255, 255);
const QColor kSeparator(128, 255, 255);

std::optional<CommentKind> KindNamed(const QString& text) {
  if (text == PredictionName()) return CommentKind::Prediction;
  if (text == ResultName()) return CommentKind::Result;
  return std::nullopt;
}

void PaintBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QLabel* Caption(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// A new control at its template's place, moved down to the row.
template <class T>
T* AtRow(T* control, const QWidget* templ, int row) {
  control->setGeometry(templ->x(), templ->y() + kRowPitch * row, templ->width(), templ->height());
  return control;
}

}  // namespace

// The horse selector's entries: the pictures, then the horses of the real data, each read from
// the file only when the selector shows it, as a file can have a million of them.
class HorseList final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  void SetFile(const orvane::RealDataFile* file) {
    beginResetModel();
    file_ = file;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    const std::size_t horses = file_ ? file_->HorseCount() : 0;
    return static_cast<int>(std::min<std::size_t>(horses, std::numeric_limits<int>::max() - 1)) + 1;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (index.row() == 0) return Shown(orvane::msg::SampleValues());
    if (!file_) return {};
    // A file that can no longer be read leaves the entry blank; a preview of it says why.
    const std::optional<QString> label = orvane::desktop::ErrorOf([&] {
      const orvane::HorseEntry horse = file_->Horse(static_cast<std::size_t>(index.row() - 1));
      labelRead_ = orvane::desktop::EditableText(horse.name.empty() ? horse.key
                                                                    : horse.key + " " + horse.name);
    });
    if (label) return {};
    return labelRead_;
  }

 private:
  const orvane::RealDataFile* file_ = nullptr;
  mutable QString labelRead_;
};

ItemSettingsDialog::~ItemSettingsDialog() = default;

ItemSettingsDialog::ItemSettingsDialog(orvane::Settings& settings,
                                       orvane::desktop::Platform& platform, QWidget* parent)
    : QDialog(parent), settings_(settings), platform_(platform) {
  BuildDesign();
  BuildRows();
}

void ItemSettingsDialog::BuildDesign() {
  setWindowTitle(Shown(orvane::msg::ItemSettingsCommand()));
  setFont(orvane::desktop::WindowFont());
  orvane::desktop::SetOuterSize(*this, kOuterSize);

  scrollArea_ = Named(new QScrollArea(this), "scrollArea");
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scrollArea_->setWidgetResizable(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scrollArea_);

  content_ = new QWidget;
  content_->setFixedHeight(kScrollHeight);
  scrollArea_->setWidget(content_);

  // The lines first, so that the controls they run through stay on top of them.
  for (const auto& [left, top] : {std::pair{2, 544}, {1, 640}, {2, 1040}}) {
    auto* line = new QFrame(content_);
    line->setGeometry(left, top, 470, 1);
    PaintBackground(line, kSeparator);
  }

  Caption(content_, Shown(orvane::msg::WritePlaceCaption()), 10, 8);
  kindSelector_ = Named(new QComboBox(content_), "kindSelector");
  kindSelector_->setGeometry(88, 3, 97, 20);
  kindSelector_->setEditable(true);
  kindSelector_->setInsertPolicy(QComboBox::NoInsert);
  kindSelector_->addItems({PredictionName(), ResultName()});
  kindSelector_->setCurrentIndex(0);
  kindSelector_->setAccessibleName(Shown(orvane::msg::WritePlaceCaption()));
  kindSelector_->setAccessibleDescription(Shown(orvane::msg::KindSelectorDescription()));

  enabledBoxTemplate_ = new QCheckBox(content_);
  enabledBoxTemplate_->setGeometry(8, 32, 15, 17);
  frontPosTemplate_ = new NumberEdit(content_);
  frontPosTemplate_->setGeometry(31, 30, 35, 21);
  frontPosTemplate_->SetRange(0, kMaxPosition);
  endColumnTemplate_ = new QLineEdit(content_);
  endColumnTemplate_->setGeometry(72, 30, 27, 20);
  endColumnTemplate_->setEnabled(false);
  frontTextTemplate_ = new ByteEdit(content_);
  frontTextTemplate_->setGeometry(210, 29, 55, 20);
  backTextTemplate_ = new ByteEdit(content_);
  backTextTemplate_->setGeometry(290, 29, 55, 20);
  exampleTemplate_ = new QLabel(QStringLiteral("          "), content_);
  exampleTemplate_->setGeometry(408, 34, 76, 12);
  exampleTemplate_->setFixedSize(76, 12);
  PaintBackground(exampleTemplate_, kAqua);

  for (int i = 0; i < kItemCount; ++i) {
    const int top = kRowPitch * i;
    Caption(content_, orvane::desktop::EditableText(orvane::CatalogueItem(i).label), 114, 35 + top);
    Caption(content_, Shown(orvane::msg::ValueCaption()), 272, 34 + top);
    Caption(content_, Shown(orvane::msg::ExampleCaption()), 361, 34 + top);
  }

  Caption(content_, Shown(orvane::msg::ExampleCaption()), 10, 1128);
  previewLabel_ = Named(new QLabel(content_), "previewLabel");
  previewLabel_->setGeometry(49, 1128, 369, 12);
  previewLabel_->setFixedSize(369, 12);
  PaintBackground(previewLabel_, kAqua);
  previewLabel_->setAccessibleName(Shown(orvane::msg::ExampleCaption()));
  previewLabel_->setAccessibleDescription(Shown(orvane::msg::PreviewDescription()));
  previewButton_ =
      Named(new QPushButton(Shown(orvane::msg::PreviewButton()), content_), "previewButton");
  previewButton_->setGeometry(422, 1124, 60, 18);
  previewButton_->setAutoDefault(false);
  previewButton_->setAccessibleDescription(Shown(orvane::msg::PreviewButtonDescription()));
  ConnectGuarded(platform_, this, previewButton_, &QPushButton::clicked, [this] { ShowPreview(); });

  // The real data for the preview, in the gap between the last row and the preview.
  realDataButton_ =
      Named(new QPushButton(Shown(orvane::msg::RealDataButton()), content_), "realDataButton");
  realDataButton_->setGeometry(49, 1107, 70, 17);
  realDataButton_->setAutoDefault(false);
  realDataButton_->setAccessibleDescription(Shown(orvane::msg::RealDataDescription()));
  ConnectGuarded(platform_, this, realDataButton_, &QPushButton::clicked,
                 [this] { ChooseRealData(); });
  horseSelector_ = Named(new QComboBox(content_), "horseSelector");
  horseSelector_->setGeometry(123, 1107, 295, 17);
  horses_ = new HorseList(horseSelector_);
  horseSelector_->setModel(horses_);
  // Neither the selector nor its list measures every entry: there may be a million.
  horseSelector_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto* list = qobject_cast<QListView*>(horseSelector_->view()))
    list->setUniformItemSizes(true);
  horseSelector_->setEnabled(false);
  horseSelector_->setAccessibleName(Shown(orvane::msg::HorseSelectorName()));
  horseSelector_->setAccessibleDescription(Shown(orvane::msg::HorseSelectorDescription()));
  ConnectGuarded(platform_, this, horseSelector_, &QComboBox::currentIndexChanged,
                 [this] { BuildPreview(); });

  refreshTimer_ = Named(new QTimer(this), "refreshTimer");
  refreshTimer_->setInterval(kRefreshInterval);
  ConnectGuarded(platform_, this, refreshTimer_, &QTimer::timeout, [this] { Refresh(); });

  ConnectGuarded(platform_, this, kindSelector_, &QComboBox::currentTextChanged,
                 [this] { ChangeKind(); });
}

void ItemSettingsDialog::BuildRows() {
  const auto markDirty = [this] { MarkDirty(); };
  for (int i = 0; i < kItemCount; ++i) {
    enabledBoxes_[i] = AtRow(new QCheckBox(content_), enabledBoxTemplate_, i);
    frontPosEdits_[i] = AtRow(new NumberEdit(content_), frontPosTemplate_, i);
    frontPosEdits_[i]->SetRange(frontPosTemplate_->MinValue(), frontPosTemplate_->MaxValue());
    endColumnFields_[i] = AtRow(new QLineEdit(content_), endColumnTemplate_, i);
    endColumnFields_[i]->setEnabled(false);
    frontTextEdits_[i] = AtRow(new ByteEdit(content_), frontTextTemplate_, i);
    backTextEdits_[i] = AtRow(new ByteEdit(content_), backTextTemplate_, i);
    exampleLabels_[i] = AtRow(new QLabel(exampleTemplate_->text(), content_), exampleTemplate_, i);
    exampleLabels_[i]->setFixedSize(exampleTemplate_->size());
    exampleLabels_[i]->setPalette(exampleTemplate_->palette());
    exampleLabels_[i]->setAutoFillBackground(true);
    const auto name = [i](const char* stem) {
      return QLatin1StringView(stem) + QString::number(i);
    };
    enabledBoxes_[i]->setObjectName(name("enabledBox"));
    frontPosEdits_[i]->setObjectName(name("frontPosEdit"));
    endColumnFields_[i]->setObjectName(name("endColumnField"));
    frontTextEdits_[i]->setObjectName(name("frontTextEdit"));
    backTextEdits_[i]->setObjectName(name("backTextEdit"));
    exampleLabels_[i]->setObjectName(name("exampleLabel"));

    DescribeRow(i);

    ConnectGuarded(platform_, this, enabledBoxes_[i], &QCheckBox::toggled, markDirty);
    ConnectGuarded(platform_, this, frontPosEdits_[i], &NumberEdit::Changed, markDirty);
    for (ByteEdit* text : {frontTextEdits_[i], backTextEdits_[i]}) {
      ConnectGuarded(platform_, this, text, &QLineEdit::textChanged, markDirty);
      // Queued, so that the message box opens after the edit has been undone.
      ConnectGuarded(
          platform_, this, text, &ByteEdit::Refused,
          [this](const QString& message) { platform_.ShowMessage(this, message); },
          Qt::QueuedConnection);
    }
  }
  for (QWidget* templ :
       std::initializer_list<QWidget*>{enabledBoxTemplate_, frontPosTemplate_, endColumnTemplate_,
                                       frontTextTemplate_, backTextTemplate_, exampleTemplate_}) {
    delete templ;
  }
  enabledBoxTemplate_ = nullptr;
  frontPosTemplate_ = nullptr;
  endColumnTemplate_ = nullptr;
  frontTextTemplate_ = nullptr;
  backTextTemplate_ = nullptr;
  exampleTemplate_ = nullptr;
  SetTabOrder();
}

void ItemSettingsDialog::DescribeRow(int row) {
  const Bytes& label = orvane::CatalogueItem(row).label;
  const auto describe = [&label](QWidget* field, const Bytes& name, const Bytes& description) {
    field->setAccessibleName(orvane::desktop::EditableText(orvane::msg::Format(name, label)));
    field->setAccessibleDescription(Shown(description));
  };
  describe(enabledBoxes_[row], orvane::msg::EnabledBoxName(), orvane::msg::EnabledBoxDescription());
  describe(frontPosEdits_[row], orvane::msg::FrontPosName(), orvane::msg::FrontPosDescription());
  describe(endColumnFields_[row], orvane::msg::EndColumnName(),
           orvane::msg::EndColumnDescription());
  describe(frontTextEdits_[row], orvane::msg::FrontTextName(), orvane::msg::FrontTextDescription());
  describe(backTextEdits_[row], orvane::msg::BackTextName(), orvane::msg::BackTextDescription());
  describe(exampleLabels_[row], orvane::msg::ExampleName(), orvane::msg::ExampleDescription());
}

// The kind, the rows from the top, each left to right, then the controls under them: the order
// in which they are read, rather than the order in which they were made.
void ItemSettingsDialog::SetTabOrder() {
  std::vector<QWidget*> order{kindSelector_};
  for (int i = 0; i < kItemCount; ++i) {
    order.insert(order.end(),
                 {enabledBoxes_[i], frontPosEdits_[i], frontTextEdits_[i], backTextEdits_[i]});
  }
  order.insert(order.end(), {realDataButton_, horseSelector_, previewButton_});
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void ItemSettingsDialog::setVisible(bool visible) {
  // On a small screen, or a large scale factor, the rows scroll within what the screen holds.
  if (visible && !isVisible()) {
    orvane::desktop::FitOnScreen(*this);
    orvane::desktop::CentreOnScreen(*this);
  }
  QDialog::setVisible(visible);
}

void ItemSettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (!shownBefore_) {
    scrollArea_->verticalScrollBar()->setValue(kOpeningScroll);
    shownBefore_ = true;
  }
  Guarded(platform_, this, [this] { LoadShownKind(); });
}

void ItemSettingsDialog::done(int result) {
  // The file being read is the dialog's until it has been read (or the read stopped).
  if (reading_) return;
  // Reached from the event loop (the close box, a key) as well as from the main window.
  bool closing = false;
  Guarded(platform_, this, [&] {
    if (!MayClose()) return;
    StoreOnClose();
    closing = true;
  });
  if (closing) QDialog::done(result);
}

void ItemSettingsDialog::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Esc closes nothing.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ItemSettingsDialog::LoadShownKind() {
  const auto kind = KindNamed(kindSelector_->currentText());
  if (!kind) PutSelector(shownKind_);
  LoadRows(kind.value_or(shownKind_));
  BuildPreview();
}

void ItemSettingsDialog::StartRefresh() { refreshTimer_->start(); }

void ItemSettingsDialog::StopRefresh() { refreshTimer_->stop(); }

void ItemSettingsDialog::MarkDirty() {
  dirty_ = true;
  if (refreshTimer_->interval() != kRefreshInterval) refreshTimer_->setInterval(kRefreshInterval);
}

void ItemSettingsDialog::Refresh() {
  if (!dirty_) {
    if (refreshTimer_->interval() != kIdleInterval) refreshTimer_->setInterval(kIdleInterval);
    return;
  }
  dirty_ = false;
  for (int i = 0; i < kItemCount; ++i) RefreshRow(i);
  for (int j = 0; j < kItemCount; ++j) {
    if (!enabledBoxes_[j]->isChecked() || previousEnabled_[j]) continue;
    std::int64_t furthest = 0;
    for (int k = 0; k < kItemCount; ++k) {
      if (k != j) furthest = std::max(furthest, endValues_[k]);
    }
    if (furthest != 0)
      frontPosEdits_[j]->SetValue(std::min<std::int64_t>(furthest + 1, kMaxPosition));
  }
  for (int i = 0; i < kItemCount; ++i) previousEnabled_[i] = enabledBoxes_[i]->isChecked();
}

// The example and end column of a row from its fields as they are now; a disabled row goes to
// position 0.
void ItemSettingsDialog::RefreshRow(int row) {
  orvane::ItemLayout& example = examples_[row];
  example.frontText = frontTextEdits_[row]->GetBytes();
  example.backText = backTextEdits_[row]->GetBytes();
  const Bytes text = orvane::ItemText(example, orvane::Picture(row));
  const QString shown = orvane::desktop::EditableText(text);
  if (exampleLabels_[row]->text() != shown) exampleLabels_[row]->setText(shown);
  if (enabledBoxes_[row]->isChecked()) {
    SetEnd(row, static_cast<std::int64_t>(text.size()) + frontPosEdits_[row]->Value() - 1);
  } else {
    frontPosEdits_[row]->SetValue(0);
    SetEnd(row, 0);
  }
}

// A position field is put right when it loses the focus, but closing the dialog or changing the
// kind need not move the focus: both put every field right first, so that no position outside
// 0..60 is stored, and the end columns they check are those of the positions stored.
void ItemSettingsDialog::BoundPositions() {
  for (int i = 0; i < kItemCount; ++i) {
    if (frontPosEdits_[i]->Bound()) RefreshRow(i);
  }
}

void ItemSettingsDialog::ShowPreview() { BuildPreview(); }

void ItemSettingsDialog::ChangeKind() {
  const auto kind = KindNamed(kindSelector_->currentText());
  if (!kind) return;
  BoundPositions();
  if (!CheckEndColumns()) {
    PutSelector(shownKind_);
    return;
  }
  StoreRows(shownKind_);
  LoadRows(*kind);
  BuildPreview();
}

bool ItemSettingsDialog::MayClose() {
  BoundPositions();
  return CheckEndColumns();
}

void ItemSettingsDialog::StoreOnClose() {
  StoreRows(shownKind_);
  if (!KindNamed(kindSelector_->currentText())) PutSelector(shownKind_);
  // A file of the preview is not kept open, nor in memory, for the next opening.
  ForgetRealData();
}

void ItemSettingsDialog::LoadRows(CommentKind kind) {
  shownKind_ = kind;
  for (int i = 0; i < kItemCount; ++i) {
    const orvane::ItemLayout& layout = settings_.Layout(i, kind);
    enabledBoxes_[i]->setChecked(layout.enabled);
    previousEnabled_[i] = layout.enabled;
    frontPosEdits_[i]->SetValue(layout.frontPos);
    frontTextEdits_[i]->SetBytes(layout.frontText);
    backTextEdits_[i]->SetBytes(layout.backText);
    examples_[i] = layout;
    const Bytes text = orvane::ItemText(layout, orvane::Picture(i));
    exampleLabels_[i]->setText(orvane::desktop::EditableText(text));
    const std::int64_t pos = layout.frontPos;
    SetEnd(i, layout.enabled ? pos + static_cast<std::int64_t>(text.size()) - 1 : pos);
  }
  MarkDirty();
}

void ItemSettingsDialog::StoreRows(CommentKind kind) {
  for (int i = 0; i < kItemCount; ++i) {
    orvane::ItemLayout& layout = settings_.Layout(i, kind);
    layout.enabled = enabledBoxes_[i]->isChecked();
    layout.frontPos = std::clamp(frontPosEdits_[i]->Value(), 0, kMaxPosition);
    layout.frontText = frontTextEdits_[i]->GetBytes();
    layout.backText = backTextEdits_[i]->GetBytes();
  }
}

bool ItemSettingsDialog::CheckEndColumns() {
  bool fits = true;
  for (int i = 0; i < kItemCount; ++i) {
    if (enabledBoxes_[i]->isChecked() && endValues_[i] >= kCommentWidth) {
      // The message as it always was, then which item it is about: there are 67 of them.
      const Bytes& label = orvane::CatalogueItem(i).label;
      ShowMessage(orvane::msg::TooLong() + "\n" +
                  orvane::msg::Format(orvane::msg::Format(orvane::msg::TooLongItem(), label),
                                      orvane::IntToText(endValues_[i])));
      fits = false;
    }
  }
  return fits;
}

void ItemSettingsDialog::BuildPreview() {
  if (!CheckEndColumns()) return;
  std::optional<Bytes> comment = Bytes(kCommentWidth, ' ');
  if (realData_ && horseSelector_->currentIndex() > 0) {
    // An error (a file the import would stop at, a data folder another run holds) is said, and
    // the preview keeps what it showed.
    comment.reset();
    Guarded(platform_, this, [&] { comment = RealDataPreview(); });
    if (!comment) return;
  } else {
    for (int i = 0; i < kItemCount; ++i) {
      if (!enabledBoxes_[i]->isChecked()) continue;
      orvane::ItemLayout layout = examples_[i];
      layout.enabled = true;
      layout.frontPos = frontPosEdits_[i]->Value();
      orvane::PlaceItem(*comment, layout, orvane::Picture(i));
    }
  }
  previewLabel_->setText(orvane::desktop::EditableText(*comment));
}

std::optional<Bytes> ItemSettingsDialog::RealDataPreview() {
  // The import runs with the layouts on screen for the kind shown, the rest as stored.
  orvane::Settings onScreen = settings_;
  for (int i = 0; i < kItemCount; ++i) {
    onScreen.Layout(i, shownKind_) = {enabledBoxes_[i]->isChecked(), frontPosEdits_[i]->Value(),
                                      frontTextEdits_[i]->GetBytes(),
                                      backTextEdits_[i]->GetBytes()};
  }
  const std::size_t horse = static_cast<std::size_t>(horseSelector_->currentIndex() - 1);
  const Bytes key = realData_->Horse(horse).key;
  std::optional<Bytes> comment;
  const CommentKind kind = shownKind_;
  ReadOffThread(realDataName_, [&](const orvane::RunControl& control) {
    const std::optional<orvane::Lines> records = realData_->RecordsOf(key, control);
    if (records) comment = orvane::PreviewComment(realData_->Kind(), *records, key, kind, onScreen);
  });
  return comment;
}

bool ItemSettingsDialog::ReadOffThread(const Bytes& file,
                                       const std::function<void(const orvane::RunControl&)>& work) {
  reading_ = true;
  scrollArea_->setEnabled(false);
  const std::optional<QString> error = orvane::desktop::WaitOffThread(
      platform_, this, orvane::desktop::ShownWith(orvane::msg::ProgressReading(), Shown(file)),
      work);
  scrollArea_->setEnabled(true);
  reading_ = false;
  if (error) platform_.ShowMessage(this, *error);
  return !error;
}

void ItemSettingsDialog::ForgetRealData() {
  const QSignalBlocker blocker(horseSelector_);
  horses_->SetFile(nullptr);
  horseSelector_->setCurrentIndex(0);
  horseSelector_->setEnabled(false);
  realData_.reset();
}

void ItemSettingsDialog::ChooseRealData() {
  const std::optional<QString> path =
      platform_.ChooseFile(this, Shown(orvane::msg::RealDataTitle()));
  if (!path) return;
  const std::optional<Bytes> file = orvane::desktop::PathBytes(*path);
  if (!file) {
    platform_.ShowMessage(this, orvane::desktop::ShownWith(orvane::msg::NoCp932Name(), *path));
    return;
  }
  const std::optional<orvane::InputKind> kind = orvane::KindOfName(orvane::NamePart(*file));
  if (!kind || !orvane::WritesComments(*kind)) {
    ShowMessage(kind ? orvane::msg::NoCommentData() : orvane::msg::NotZarnData());
    return;
  }
  std::unique_ptr<orvane::RealDataFile> chosen;
  const Bytes name = orvane::NamePart(*file);
  if (!ReadOffThread(name, [&](const orvane::RunControl& control) {
        chosen = orvane::RealDataFile::Open(*file, *kind, control);
      }))
    return;
  // Stopped: the file shown before, if any, stays.
  if (!chosen) return;
  ForgetRealData();
  realData_ = std::move(chosen);
  realDataName_ = name;
  {
    const QSignalBlocker blocker(horseSelector_);
    horses_->SetFile(realData_.get());
    horseSelector_->setEnabled(true);
    horseSelector_->setCurrentIndex(horseSelector_->count() > 1 ? 1 : 0);
  }
  BuildPreview();
}

void ItemSettingsDialog::SetEnd(int row, std::int64_t value) {
  endValues_[row] = value;
  const QString text = QString::fromStdString(orvane::IntToText(value));
  if (endColumnFields_[row]->text() != text) endColumnFields_[row]->setText(text);
}

void ItemSettingsDialog::PutSelector(CommentKind kind) {
  const QSignalBlocker blocker(kindSelector_);
  kindSelector_->setCurrentIndex(static_cast<int>(kind));
  kindSelector_->setEditText(kind == CommentKind::Prediction ? PredictionName() : ResultName());
}

void ItemSettingsDialog::ShowMessage(const Bytes& message) {
  platform_.ShowMessage(this, QString::fromStdString(orvane::FromCp932(message)));
}
