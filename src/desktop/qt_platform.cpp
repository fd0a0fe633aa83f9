#include "desktop/qt_platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <limits>

#include "desktop/desktop.h"
#include "text/messages.h"

namespace {

// Room in a title bar besides the title: the window system's buttons and margins.
constexpr int kTitleBarExtras = 110;

// The window system cuts a title that is wider than its window, and a box with a short message
// is narrow: the box is made wide enough for its title. A message box lays itself out anew when
// shown, so the width goes in as a spacer in its layout rather than as a minimum size.
void MakeRoomForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

constexpr std::chrono::milliseconds kProgressDelay{500};

// Qt's progress dialog, shown by its own timer after the delay. Its own guess of when to show
// itself is kept out of the way (the longest minimum duration), as it starts again at every
// value back at the minimum, which every file of several brings. It stays modeless: a modal one
// would handle events inside setValue, in the middle of the window's own update.
class QtCommandProgress final : public CommandProgress {
 public:
  QtCommandProgress(QWidget* parent, std::function<void()> cancel) : dialog_(parent) {
    dialog_.setWindowTitle(orvane::desktop::AppTitle());
    dialog_.setCancelButtonText(orvane::desktop::Shown(orvane::msg::CancelButton()));
    dialog_.setAutoReset(false);
    dialog_.setMinimumDuration(std::numeric_limits<int>::max());
    QObject::connect(&dialog_, &QProgressDialog::canceled, &dialog_, std::move(cancel));
    QTimer::singleShot(kProgressDelay, &dialog_, [this] {
      if (!dialog_.wasCanceled()) dialog_.show();
    });
  }

  void Update(const QString& label, int done, int total) override {
    if (dialog_.wasCanceled()) return;
    dialog_.setLabelText(label);
    dialog_.setMaximum(total);
    dialog_.setValue(done);
  }

 private:
  QProgressDialog dialog_;
};

}  // namespace

void QtPlatform::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, orvane::desktop::AppTitle(), text, QMessageBox::Ok, parent);
  // Messages carry file names, which are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  MakeRoomForTitle(box);
  box.exec();
}

void QtPlatform::ShowDetailedMessage(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::NoIcon, orvane::desktop::AppTitle(), text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);  // the details are plain text whatever they hold
  box.setDetailedText(details);
  MakeRoomForTitle(box);
  box.exec();
}

bool QtPlatform::Ask(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, orvane::desktop::AppTitle(), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  // The question names files, which are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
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
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front();
}

std::optional<QString> QtPlatform::ChooseFolder(QWidget* parent, const QString& caption,
                                                const QString& startFolder) {
  const QString start = QFileInfo(startFolder).isDir() ? startFolder : QString();
  const QString path = QFileDialog::getExistingDirectory(parent, caption, start);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

QStringList QtPlatform::ChooseFiles(QWidget* parent, const QString& title) {
  // Several files must name files that are there: Qt's dialog has no mode for several new names.
  return QFileDialog::getOpenFileNames(parent, title);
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
