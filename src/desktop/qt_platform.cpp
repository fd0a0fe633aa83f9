#include "desktop/qt_platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>

#include "desktop/desktop.h"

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

}  // namespace

void QtPlatform::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, orvane::desktop::AppTitle(), text, QMessageBox::Ok, parent);
  // Messages carry file names, which are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  MakeRoomForTitle(box);
  box.exec();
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

bool QtPlatform::OpenDocument(const QString& folder, const QString& name) {
  // A missing document is told by the window, in its own words, rather than by whatever the
  // desktop would show for it.
  const QString path = QDir(folder).filePath(name);
  if (!QFileInfo::exists(path)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
