#include "desktop/desktop.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>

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

QRect AvailableGeometry(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The largest inner size whose window, frame included, fits the available part of the screen.
QSize RoomOnScreen(const QWidget& window) {
  const QRect available = AvailableGeometry(window);
  if (available.isEmpty()) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  return available.size().shrunkBy(FrameOf(window));
}

void MoveOnScreen(QWidget& window) {
  const QRect available = AvailableGeometry(window);
  if (available.isEmpty()) return;
  const QRect frame(window.pos(), window.size().grownBy(FrameOf(window)));
  const int x = std::clamp(frame.x(), available.left(),
                           std::max(available.left(), available.right() + 1 - frame.width()));
  const int y = std::clamp(frame.y(), available.top(),
                           std::max(available.top(), available.bottom() + 1 - frame.height()));
  if (QPoint(x, y) != frame.topLeft()) window.move(x, y);
}

void Fit(QWidget& window) {
  const QSize room = RoomOnScreen(window);
  const QSize size = window.size();
  if (size.width() > room.width() || size.height() > room.height()) {
    // The minimum of a layout gives way: the screen is what there is.
    window.setMinimumSize(window.minimumSize().boundedTo(room));
    window.resize(size.boundedTo(room));
  }
  MoveOnScreen(window);
}

// Fits a window again whenever it is shown.
class ScreenFitter : public QObject {
 public:
  static constexpr const char* kName = "screenFitter";

  explicit ScreenFitter(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QLatin1StringView(kName));
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      // After the window's own handling of the event, which may still size it.
      QTimer::singleShot(0, this, [this] { Fit(window_); });
      Fit(window_);
    }
    return false;
  }

 private:
  QWidget& window_;
};

void SetInnerSize(QWidget& window, QSize inner, bool fixed) {
  inner = inner.boundedTo(RoomOnScreen(window));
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

void FitOnScreen(QWidget& window) {
  Fit(window);
  if (!window.findChild<QObject*>(QLatin1StringView(ScreenFitter::kName),
                                  Qt::FindDirectChildrenOnly))
    new ScreenFitter(window);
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

namespace {

// Bytes 0x80-0xFF that are not part of a valid character, as private-use characters.
constexpr char32_t kRawByteBase = 0xF700;  // + byte, for bytes 0x80-0xFF

QString RawByte(unsigned char b) {
  const char32_t c = kRawByteBase + b;
  return QString::fromUcs4(&c, 1);
}

}  // namespace

QString EditableText(std::string_view cp932) {
  if (auto utf8 = TryFromCp932(cp932)) return QString::fromStdString(*utf8);
  QString text;
  std::size_t i = 0;
  while (i < cp932.size()) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    const std::size_t width = IsLeadByte(b) && i + 1 < cp932.size() ? 2 : 1;
    if (auto utf8 = TryFromCp932(cp932.substr(i, width))) {
      text += QString::fromStdString(*utf8);
      i += width;
    } else {
      text += RawByte(b);
      ++i;
    }
  }
  return text;
}

std::optional<Bytes> EditedBytes(const QString& text) {
  Bytes bytes;
  QString run;
  const auto flush = [&] {
    if (run.isEmpty()) return true;
    auto encoded = TryToCp932(run.toStdString());
    if (!encoded) return false;
    bytes += *encoded;
    run.clear();
    return true;
  };
  for (const char32_t c : text.toUcs4()) {
    if (c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF) {
      if (!flush()) return std::nullopt;
      bytes += static_cast<char>(c - kRawByteBase);
    } else {
      run += QString::fromUcs4(&c, 1);
    }
  }
  if (!flush()) return std::nullopt;
  return bytes;
}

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

std::optional<QString> WaitOffThread(Platform& platform, QWidget* parent, const QString& label,
                                     const std::function<void(const orvane::RunControl&)>& work) {
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};
  orvane::RunControl control;
  control.progress = [&](std::size_t d, std::size_t t) {
    done = d;
    total = t;
  };
  control.cancelRequested = [&] { return stop.load(); };
  const std::unique_ptr<CommandProgress> progress =
      platform.StartProgress(parent, [&] { stop = true; });
  const auto update = [&] {
    const auto shown = [](std::size_t n) {
      return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
    };
    progress->Update({label, shown(done), shown(total), stop, true});
  };
  update();
  std::optional<QString> error;
  QEventLoop loop;
  const std::unique_ptr<QThread> thread(
      QThread::create([&] { error = ErrorOf([&] { work(control); }); }));
  // Queued: a thread that ends before the loop runs still ends it.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                   Qt::QueuedConnection);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, update);
  poll.start(std::chrono::milliseconds(100));
  thread->start();
  loop.exec();
  thread->wait();
  return error;
}

}  // namespace orvane::desktop
