#include "desktop/qt_platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <limits>

#include "desktop/desktop.h"

namespace {

constexpr std::chrono::milliseconds kProgressDelay{500};

// Qt's progress dialog, shown by its own timer after the delay. Its own guess of when to show
// itself is kept out of the way (the longest minimum duration), as it starts again at every
// value back at the minimum, which every file of several brings. It stays modeless: a modal one
// would handle events inside setValue, in the middle of the window's own update.
class QtCommandProgress final : public CommandProgress {
 public:
  QtCommandProgress(QWidget* parent, std::function<void()> cancel) : dialog_(parent) {
    dialog_.setWindowTitle(orvane::desktop::AppTitle());
    dialog_.setCancelButtonText(QStringLiteral("キャンセル"));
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
  box.exec();
}

void QtPlatform::ShowDetailedMessage(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::NoIcon, orvane::desktop::AppTitle(), text, QMessageBox::Ok, parent);
  box.setDetailedText(details);
  box.exec();
}

bool QtPlatform::Ask(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, orvane::desktop::AppTitle(), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPlatform::ChooseFile(QWidget* parent, const QString& title) {
  const QString path = QFileDialog::getOpenFileName(parent, title);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

QStringList QtPlatform::ChooseFiles(QWidget* parent, const QString& title) {
  return QFileDialog::getOpenFileNames(parent, title);
}

std::optional<QString> QtPlatform::ChooseFolder(QWidget* parent, const QString& caption) {
  const QString path = QFileDialog::getExistingDirectory(parent, caption);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::unique_ptr<CommandProgress> QtPlatform::StartProgress(QWidget* parent,
                                                           std::function<void()> cancel) {
  return std::make_unique<QtCommandProgress>(parent, std::move(cancel));
}

void QtPlatform::OpenDocument(const QString& folder, const QString& name) {
  // A missing document is not an error to the user: the desktop would only show its own
  // complaint, so nothing is asked of it.
  const QString path = QDir(folder).filePath(name);
  if (!QFileInfo::exists(path)) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
