#include "desktop/desktop.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#include "text/cp932.h"
#include "text/messages.h"

namespace orvane::desktop {
namespace {

const QString kWindowFamily = QStringLiteral("ＭＳ Ｐゴシック");
const QString kNameFamily = QStringLiteral("ＭＳ ゴシック");

// The fonts the windows were designed with are Windows fonts; IPA's gothics have the same
// widths, so the layout holds where they stand in.
void InstallFontSubstitutes() {
  static const bool installed = [] {
    if (!QFontDatabase::hasFamily(kWindowFamily))
      QFont::insertSubstitution(kWindowFamily, QStringLiteral("IPAPGothic"));
    if (!QFontDatabase::hasFamily(kNameFamily))
      QFont::insertSubstitution(kNameFamily, QStringLiteral("IPAGothic"));
    return true;
  }();
  (void)installed;
}

}  // namespace

QString AppTitle() { return Shown(msg::AppTitle()); }

void SetUpApplication(QApplication& application) {
  // The title is given to each window and message box itself: as Qt's display name it would be
  // appended to the captions of the other windows.
  application.setApplicationName(QStringLiteral("Orvane"));
  application.setFont(WindowFont());
}

QFont WindowFont() {
  InstallFontSubstitutes();
  QFont font(kWindowFamily);
  font.setPixelSize(12);
  return font;
}

QFont NameFont() {
  InstallFontSubstitutes();
  QFont font(kNameFamily);
  font.setPixelSize(32);
  font.setBold(true);
  return font;
}

QString Shown(const Bytes& cp932) { return QString::fromStdString(FromCp932(cp932)); }

QString ShownWith(const Bytes& message, const QString& argument) {
  QString text = Shown(message);
  const qsizetype at = text.indexOf(QStringLiteral("%s"));
  if (at >= 0) text.replace(at, 2, argument);
  return text;
}

std::optional<Bytes> PathBytes(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return BytesFromPath(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

QString NativePath(const Bytes& cp932) {
  return QFile::decodeName(QByteArray::fromStdString(PathFromBytes(cp932).native()));
}

}  // namespace orvane::desktop
