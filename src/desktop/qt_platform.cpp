#include "desktop/qt_platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "desktop/desktop.h"
#include "text/messages.h"

namespace orvane::desktop {
namespace {

// Room in a title bar besides the title: the window system's buttons and margins.
constexpr int kTitleBarExtras = 110;

// The window system cuts a title that is wider than its window, and a box with a short message
// is narrow: the box is made wide enough for its title. A message box lays itself out anew when
// shown, so the width goes in as a spacer in its layout rather than as a minimum size.
int TitleWidth(const QString& title);

void MakeRoomForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int width = TitleWidth(box.windowTitle());
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// What a message box needs besides its text's lines: title bar, margins, buttons; and the
// details pane once it is unfolded.
constexpr int kBoxChrome = 130;
constexpr int kDetailsPane = 150;
constexpr int kFewestLines = 4;

// A box taller than the screen would put its buttons off it: a text of more lines than the
// screen holds keeps its first lines and its last (a question's question), and the details give
// all of it.
void PutText(QMessageBox& box, const QString& text, const QString& details) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const int chrome = kBoxChrome + (details.isEmpty() ? 0 : kDetailsPane);
  const int room = screen ? std::max(kFewestLines, (screen->availableGeometry().height() - chrome) /
                                                       std::max(1, box.fontMetrics().lineSpacing()))
                          : static_cast<int>(lines.size());
  if (lines.size() <= room) {
    box.setText(text);
    if (!details.isEmpty()) box.setDetailedText(details);
    return;
  }
  QStringList shown = lines.mid(0, room - 2);
  shown << orvane::desktop::Shown(orvane::msg::RestInDetails()) << lines.back();
  box.setText(shown.join(QLatin1Char('\n')));
  box.setDetailedText(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
}

// The details of a box name files by their full paths, one a line: the pane is made wide enough
// for the longest line, up to this share of the screen, and does not break lines.
constexpr int kDetailsShareOfScreen = 3;  // a third of the width left for the rest of the box
constexpr int kDetailsMargin = 40;        // the pane's frame and scroll bar

void WidenDetails(QMessageBox& box, const QString& details) {
  auto* pane = box.findChild<QTextEdit*>();
  if (!pane) return;
  pane->setLineWrapMode(QTextEdit::NoWrap);
  int widest = 0;
  for (const QString& line : details.split(QLatin1Char('\n')))
    widest = std::max(widest, pane->fontMetrics().horizontalAdvance(line));
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const int room = screen ? screen->availableGeometry().width() * (kDetailsShareOfScreen - 1) /
                                kDetailsShareOfScreen
                          : widest + kDetailsMargin;
  pane->setMinimumWidth(std::min(widest + kDetailsMargin, room));
}

// The open dialog for several files takes only names that are there, and says so in Qt's own
// words; a typed name that names no file is the command's to refuse, with its own message, as
// for the one-file dialog.
class OpenFilesDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    const bool missing = std::any_of(files.begin(), files.end(),
                                     [](const QString& file) { return !QFileInfo::exists(file); });
    if (missing) {
      // Past QFileDialog's check that every name is there, on purpose.
      QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
    } else {
      QFileDialog::accept();
    }
  }
};

constexpr std::chrono::milliseconds kProgressDelay{500};
// The narrowest the progress dialog gets: room for a file's name after its phase.
constexpr int kProgressMinimumWidth = 360;

// The width a window needs for its title not to be cut in the title bar.
int TitleWidth(const QString& title) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

// A dialog of its own rather than Qt's progress dialog, which hides itself on cancel and takes
// no more updates after it: this one stays, says that the command is stopping, follows it to
// its end and turns its button off when the command can no longer stop. The close box and Esc
// ask to stop as the button does. It stays modeless: the window's commands are off meanwhile,
// and the window goes on drawing and answering.
class ProgressDialog final : public QDialog {
 public:
  ProgressDialog(QWidget* parent, std::function<void()> cancel)
      : QDialog(parent), cancel_(std::move(cancel)) {
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(orvane::desktop::AppTitle());
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("progressLabel"));
    label_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setRange(0, 0);
    bar_->setAccessibleName(orvane::desktop::Shown(orvane::msg::ProgressBarName()));
    button_ = new QPushButton(orvane::desktop::Shown(orvane::msg::CancelButton()), this);
    button_->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    setMinimumWidth(std::max(kProgressMinimumWidth, TitleWidth(windowTitle())));
    orvane::desktop::FitOnScreen(*this);
    QObject::connect(button_, &QPushButton::clicked, this, [this] { reject(); });
  }

  void Show(const ProgressState& state) {
    asked_ = asked_ || state.stopping;
    cancellable_ = state.cancellable;
    // Once its files are being replaced the command finishes: it is no longer stopping.
    QString text = state.label;
    if (asked_ && cancellable_) text += QLatin1Char('\n') + StoppingText();
    label_->setText(text);
    bar_->setAccessibleDescription(text);
    bar_->setRange(0, std::max(state.total, 0));
    bar_->setValue(std::clamp(state.done, 0, std::max(state.total, 0)));
    button_->setEnabled(cancellable_ && !asked_);
    if (state.stopping && !isVisible()) show();
  }

  // Asks to stop; the dialog stays, as the command has not stopped yet.
  void reject() override {
    if (!cancellable_ || asked_) return;
    asked_ = true;
    button_->setEnabled(false);
    label_->setText(label_->text() + QLatin1Char('\n') + StoppingText());
    cancel_();
  }

 private:
  static QString StoppingText() { return orvane::desktop::Shown(orvane::msg::ProgressStopping()); }

  std::function<void()> cancel_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* button_ = nullptr;
  bool asked_ = false;  // a stop has been asked for
  bool cancellable_ = true;
};

// The dialog appears by its own timer after the delay, so that a quick command shows nothing.
class QtCommandProgress final : public CommandProgress {
 public:
  QtCommandProgress(QWidget* parent, std::function<void()> cancel)
      : dialog_(parent, std::move(cancel)) {
    QTimer::singleShot(kProgressDelay, &dialog_, [this] { dialog_.show(); });
  }

  void Update(const ProgressState& state) override { dialog_.Show(state); }

 private:
  ProgressDialog dialog_;
};

}  // namespace

void QtPlatform::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, orvane::desktop::AppTitle(), {}, QMessageBox::Ok, parent);
  // Messages carry file names, which are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  PutText(box, text, {});
  WidenDetails(box, box.detailedText());
  MakeRoomForTitle(box);
  box.exec();
}

void QtPlatform::ShowDetailedMessage(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::NoIcon, orvane::desktop::AppTitle(), {}, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);  // the details are plain text whatever they hold
  PutText(box, text, details);
  WidenDetails(box, box.detailedText());
  MakeRoomForTitle(box);
  box.exec();
}

bool QtPlatform::Ask(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, orvane::desktop::AppTitle(), {},
                  QMessageBox::Yes | QMessageBox::No, parent);
  // The question names files, which are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  PutText(box, question, {});
  WidenDetails(box, box.detailedText());
  box.setDefaultButton(QMessageBox::No);
  MakeRoomForTitle(box);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPlatform::ChooseFile(QWidget* parent, const QString& title) {
  // Any name may be typed: one that names no file is the command's to refuse, with its own
  // message, rather than the dialog's.
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Nothing is written to the chosen file, so an existing one is no reason to ask.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  orvane::desktop::FitOnScreen(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front();
}

std::optional<QString> QtPlatform::ChooseFolder(QWidget* parent, const QString& caption,
                                                const QString& startFolder) {
  const QString start = QFileInfo(startFolder).isDir() ? startFolder : QString();
  QFileDialog dialog(parent, caption, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  orvane::desktop::FitOnScreen(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front();
}

QStringList QtPlatform::ChooseFiles(QWidget* parent, const QString& title) {
  OpenFilesDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  orvane::desktop::FitOnScreen(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

std::unique_ptr<CommandProgress> QtPlatform::StartProgress(QWidget* parent,
                                                           std::function<void()> cancel) {
  return std::make_unique<QtCommandProgress>(parent, std::move(cancel));
}

bool QtPlatform::OpenDocument(const QString& folder, const QString& name) {
  // A missing document is told by the window, in its own words, rather than by whatever the
  // desktop would show for it.
  const QString path = QDir(folder).filePath(name);
  if (!QFileInfo::exists(path)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

}  // namespace orvane::desktop
