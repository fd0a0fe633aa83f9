#include "desktop/qt_platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "desktop/desktop.h"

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

void QtPlatform::OpenDocument(const QString& folder, const QString& name) {
  // A missing document is not an error to the user: the desktop would only show its own
  // complaint, so nothing is asked of it.
  const QString path = QDir(folder).filePath(name);
  if (!QFileInfo::exists(path)) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
