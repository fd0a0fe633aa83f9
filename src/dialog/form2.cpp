#include "dialog/form2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "convert/placement.h"
#include "dialog/byte_edit.h"
#include "dialog/cspin_edit.h"
#include "settings/catalogue.h"
#include "text/cp932.h"
#include "text/integer.h"
#include "text/messages.h"

using orvane::Bytes;
using orvane::CommentKind;
using orvane::kCommentWidth;
using orvane::kItemCount;

namespace {

const QString kPredictionName = QStringLiteral("予想コメント");
const QString kResultName = QStringLiteral("結果コメント");

// The window is 512 x 441 with its frame; this is the area inside the classic 4-pixel border and
// 19-pixel caption, and 1150 - 414 = 736 is the bottom of the scroll range.
constexpr int kClientWidth = 504;
constexpr int kClientHeight = 414;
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
  if (text == kPredictionName) return CommentKind::Prediction;
  if (text == kResultName) return CommentKind::Result;
  return std::nullopt;
}

// The palette alone would show nothing on a plain label or frame: a child widget lets its parent
// show through until it is told to fill its own background.
void PaintBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// No layout manages the captions, so each has to be sized to its text here.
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

TForm2::TForm2(orvane::Settings& settings, Platform& platform, QWidget* parent)
    : QDialog(parent), settings_(settings), platform_(platform) {
  // FormCreate copies the templates and their range, so BuildDesign has to run first.
  BuildDesign();
  FormCreate();
}

void TForm2::BuildDesign() {
  setWindowTitle(QStringLiteral("データ表示項目の設定"));
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);
  resize(kClientWidth, kClientHeight);

  ScrollArea = new QScrollArea(this);
  ScrollArea->setFrameShape(QFrame::NoFrame);
  ScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ScrollArea->setWidgetResizable(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ScrollArea);

  content_ = new QWidget;
  content_->setFixedHeight(kScrollHeight);
  ScrollArea->setWidget(content_);

  // The lines first, so that the controls they run through stay on top of them.
  for (const auto& [left, top] : {std::pair{2, 544}, {1, 640}, {2, 1040}}) {
    auto* line = new QFrame(content_);
    line->setGeometry(left, top, 470, 1);
    PaintBackground(line, kSeparator);
  }

  Caption(content_, QStringLiteral("書き込み場所"), 10, 8);
  WritePos = new QComboBox(content_);
  WritePos->setGeometry(88, 3, 97, 20);
  WritePos->setEditable(true);
  WritePos->setInsertPolicy(QComboBox::NoInsert);
  WritePos->addItems({kPredictionName, kResultName});
  WritePos->setCurrentIndex(0);

  CheckTemp = new QCheckBox(content_);
  CheckTemp->setGeometry(8, 32, 15, 17);
  FrontPosTemp = new TCSpinEdit(content_);
  FrontPosTemp->setGeometry(31, 30, 35, 21);
  FrontPosTemp->SetRange(0, kMaxPosition);
  EndPosTemp = new QLineEdit(content_);
  EndPosTemp->setGeometry(72, 30, 27, 20);
  EndPosTemp->setEnabled(false);
  FrontTextTemp = new TByteEdit(content_);
  FrontTextTemp->setGeometry(210, 29, 55, 20);
  BackTextTemp = new TByteEdit(content_);
  BackTextTemp->setGeometry(290, 29, 55, 20);
  ExampleTemp = new QLabel(QStringLiteral("          "), content_);
  ExampleTemp->setGeometry(408, 34, 76, 12);
  ExampleTemp->setFixedSize(76, 12);
  PaintBackground(ExampleTemp, kAqua);

  for (int i = 0; i < kItemCount; ++i) {
    const int top = kRowPitch * i;
    Caption(content_, orvane::TextFromBytes(orvane::CatalogueItem(i).label), 114, 35 + top);
    Caption(content_, QStringLiteral("値"), 272, 34 + top);
    Caption(content_, QStringLiteral("表示例"), 361, 34 + top);
  }

  Caption(content_, QStringLiteral("表示例"), 10, 1128);
  AllExam = new QLabel(content_);
  AllExam->setGeometry(49, 1128, 369, 12);
  AllExam->setFixedSize(369, 12);
  PaintBackground(AllExam, kAqua);
  ShowExam = new QPushButton(QStringLiteral("表示"), content_);
  ShowExam->setGeometry(422, 1124, 60, 18);
  ShowExam->setAutoDefault(false);
  connect(ShowExam, &QPushButton::clicked, this, &TForm2::ShowExamClick);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kRefreshInterval);
  connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

  connect(WritePos, &QComboBox::currentTextChanged, this, &TForm2::WritePosChange);
}

void TForm2::FormCreate() {
  const auto markDirty = [this] { MarkDirty(); };
  for (int i = 0; i < kItemCount; ++i) {
    Check[i] = AtRow(new QCheckBox(content_), CheckTemp, i);
    FrontPos[i] = AtRow(new TCSpinEdit(content_), FrontPosTemp, i);
    FrontPos[i]->SetRange(FrontPosTemp->MinValue(), FrontPosTemp->MaxValue());
    EndPos[i] = AtRow(new QLineEdit(content_), EndPosTemp, i);
    EndPos[i]->setEnabled(false);
    FrontText[i] = AtRow(new TByteEdit(content_), FrontTextTemp, i);
    BackText[i] = AtRow(new TByteEdit(content_), BackTextTemp, i);
    Example[i] = AtRow(new QLabel(ExampleTemp->text(), content_), ExampleTemp, i);
    Example[i]->setFixedSize(ExampleTemp->size());
    Example[i]->setPalette(ExampleTemp->palette());
    Example[i]->setAutoFillBackground(true);

    connect(Check[i], &QCheckBox::toggled, this, markDirty);
    connect(FrontPos[i], &TCSpinEdit::Changed, this, markDirty);
    for (TByteEdit* text : {FrontText[i], BackText[i]}) {
      connect(text, &QLineEdit::textChanged, this, markDirty);
      // Queued, so that the message box opens after the edit has been undone.
      connect(
          text, &TByteEdit::Refused, this,
          [this](const QString& message) { platform_.ShowMessage(this, message); },
          Qt::QueuedConnection);
    }
  }
  for (QWidget* templ : std::initializer_list<QWidget*>{CheckTemp, FrontPosTemp, EndPosTemp,
                                                        FrontTextTemp, BackTextTemp, ExampleTemp}) {
    delete templ;
  }
  CheckTemp = nullptr;
  FrontPosTemp = nullptr;
  EndPosTemp = nullptr;
  FrontTextTemp = nullptr;
  BackTextTemp = nullptr;
  ExampleTemp = nullptr;
}

void TForm2::setVisible(bool visible) {
  if (visible && !isVisible()) {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
  }
  QDialog::setVisible(visible);
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (!shownBefore_) {
    ScrollArea->verticalScrollBar()->setValue(kOpeningScroll);
    shownBefore_ = true;
  }
  FormShow();
}

void TForm2::done(int result) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) return;
  FormClose();
  QDialog::done(result);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Esc closes nothing.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm2::FormShow() {
  const auto kind = KindNamed(WritePos->currentText());
  if (!kind) PutSelector(shownKind_);
  LoadRows(kind.value_or(shownKind_));
  BuildPreview();
}

void TForm2::MarkDirty() {
  dirty_ = true;
  // Setting the interval of a running timer starts its wait anew, so it is done only when the
  // value differs. Here it cuts short an idle wait of up to a second; it does not start a stopped
  // timer.
  if (Timer1->interval() != kRefreshInterval) Timer1->setInterval(kRefreshInterval);
}

void TForm2::Timer1Timer() {
  if (!dirty_) {
    if (Timer1->interval() != kIdleInterval) Timer1->setInterval(kIdleInterval);
    return;
  }
  dirty_ = false;
  for (int i = 0; i < kItemCount; ++i) {
    orvane::ItemLayout& example = examples_[i];
    example.frontText = FrontText[i]->GetBytes();
    example.backText = BackText[i]->GetBytes();
    const Bytes text = orvane::ItemText(example, orvane::Picture(i));
    const QString shown = orvane::TextFromBytes(text);
    if (Example[i]->text() != shown) Example[i]->setText(shown);
    if (Check[i]->isChecked()) {
      SetEnd(i, static_cast<std::int64_t>(text.size()) + FrontPos[i]->Value() - 1);
    } else {
      FrontPos[i]->SetValue(0);
      SetEnd(i, 0);
    }
  }
  for (int j = 0; j < kItemCount; ++j) {
    if (!Check[j]->isChecked() || previousEnabled_[j]) continue;
    std::int64_t furthest = 0;
    for (int k = 0; k < kItemCount; ++k) {
      if (k != j) furthest = std::max(furthest, endValues_[k]);
    }
    if (furthest != 0) FrontPos[j]->SetValue(std::min<std::int64_t>(furthest + 1, kMaxPosition));
  }
  for (int i = 0; i < kItemCount; ++i) previousEnabled_[i] = Check[i]->isChecked();
}

void TForm2::ShowExamClick() { BuildPreview(); }

void TForm2::WritePosChange() {
  const auto kind = KindNamed(WritePos->currentText());
  if (!kind) return;
  if (!CheckEndColumns()) {
    PutSelector(shownKind_);
    return;
  }
  StoreRows(shownKind_);
  LoadRows(*kind);
  BuildPreview();
}

void TForm2::FormCloseQuery(bool& CanClose) { CanClose = CheckEndColumns(); }

void TForm2::FormClose() {
  StoreRows(shownKind_);
  if (!KindNamed(WritePos->currentText())) PutSelector(shownKind_);
}

void TForm2::LoadRows(CommentKind kind) {
  shownKind_ = kind;
  for (int i = 0; i < kItemCount; ++i) {
    const orvane::ItemLayout& layout = settings_.Layout(i, kind);
    Check[i]->setChecked(layout.enabled);
    previousEnabled_[i] = layout.enabled;
    FrontPos[i]->SetValue(layout.frontPos);
    FrontText[i]->SetBytes(layout.frontText);
    BackText[i]->SetBytes(layout.backText);
    examples_[i] = layout;
    const Bytes text = orvane::ItemText(layout, orvane::Picture(i));
    Example[i]->setText(orvane::TextFromBytes(text));
    const std::int64_t pos = layout.frontPos;
    SetEnd(i, layout.enabled ? pos + static_cast<std::int64_t>(text.size()) - 1 : pos);
  }
  MarkDirty();
}

void TForm2::StoreRows(CommentKind kind) {
  for (int i = 0; i < kItemCount; ++i) {
    orvane::ItemLayout& layout = settings_.Layout(i, kind);
    layout.enabled = Check[i]->isChecked();
    layout.frontPos = FrontPos[i]->Value();
    layout.frontText = FrontText[i]->GetBytes();
    layout.backText = BackText[i]->GetBytes();
  }
}

bool TForm2::CheckEndColumns() {
  bool fits = true;
  for (int i = 0; i < kItemCount; ++i) {
    if (Check[i]->isChecked() && endValues_[i] >= kCommentWidth) {
      ShowMessage(orvane::msg::TooLong());
      fits = false;
    }
  }
  return fits;
}

void TForm2::BuildPreview() {
  if (!CheckEndColumns()) return;
  Bytes comment(kCommentWidth, ' ');
  for (int i = 0; i < kItemCount; ++i) {
    if (!Check[i]->isChecked()) continue;
    orvane::ItemLayout layout = examples_[i];
    layout.enabled = true;
    layout.frontPos = FrontPos[i]->Value();
    orvane::PlaceItem(comment, layout, orvane::Picture(i));
  }
  AllExam->setText(orvane::TextFromBytes(comment));
}

void TForm2::SetEnd(int row, std::int64_t value) {
  endValues_[row] = value;
  const QString text = QString::fromStdString(orvane::IntToText(value));
  if (EndPos[row]->text() != text) EndPos[row]->setText(text);
}

void TForm2::PutSelector(CommentKind kind) {
  const QSignalBlocker blocker(WritePos);
  WritePos->setCurrentIndex(static_cast<int>(kind));
  WritePos->setEditText(kind == CommentKind::Prediction ? kPredictionName : kResultName);
}

void TForm2::ShowMessage(const Bytes& message) {
  platform_.ShowMessage(this, QString::fromStdString(orvane::FromCp932(message)));
}
