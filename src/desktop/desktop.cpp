#include "desktop/desktop.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyle>
#include <QTranslator>
#include <QWidget>

#include "desktop/window_frame.h"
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

// The program speaks Japanese whatever the system's language, and so do Qt's dialogs. Where the
// translation is not installed, Qt's texts stay English.
void InstallQtTranslation(QApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    application.installTranslator(translator);
  } else {
    delete translator;
  }
}

// The real frame, or nothing while the window system has not told it.
QMargins RealFrame(const QWidget& window) { return VisibleFrame(window); }

// The real frame once the window system has told it, else the nominal one.
QMargins FrameOf(const QWidget& window) {
  const QMargins real = RealFrame(window);
  return real.isNull() ? NominalFrame() : real;
}

void SetInnerSize(QWidget& window, QSize inner, bool fixed) {
  if (fixed) {
    window.setFixedSize(inner);
  } else {
    window.resize(inner);
  }
}

// Waits for the window system to tell a window's frame, then sets the inner size that gives the
// outer one, and is done.
class OuterSizeKeeper : public QObject {
 public:
  OuterSizeKeeper(QWidget& window, QSize outer, bool fixed)
      : QObject(&window), window_(window), outer_(outer), fixed_(fixed) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
    const QMargins frame = RealFrame(window_);
    if (frame.isNull()) return false;
    window_.removeEventFilter(this);
    SetInnerSize(window_, outer_.shrunkBy(frame), fixed_);
    deleteLater();
    return false;
  }

 private:
  QWidget& window_;
  const QSize outer_;
  const bool fixed_;
};

}  // namespace

QString AppTitle() { return Shown(msg::AppTitle()); }

void SetUpApplication(QApplication& application) {
  // The title is given to each window and message box itself: as Qt's display name it would be
  // appended to the captions of the other windows.
  application.setApplicationName(QStringLiteral("Orvane"));
  application.setFont(WindowFont());
  InstallQtTranslation(application);
}

QMargins NominalFrame() { return {4, 23, 4, 4}; }

void SetOuterSize(QWidget& window, QSize outer, bool fixed) {
  SetInnerSize(window, outer.shrunkBy(FrameOf(window)), fixed);
  if (RealFrame(window).isNull()) new OuterSizeKeeper(window, outer, fixed);
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSize outer = window.size().grownBy(FrameOf(window));
  // For a window, the position is that of its frame.
  window.move(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, screen->availableGeometry())
          .topLeft());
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
  // Qt writes '/' on every system; the program's paths use the system's own separator. UTF-16
  // names the file on Windows and turns into UTF-8 on Linux, never through a narrow code page.
  return BytesFromPath(std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String()));
}

QString NativePath(const Bytes& cp932) {
  return QString::fromStdU16String(PathFromBytes(cp932).u16string());
}

}  // namespace orvane::desktop
