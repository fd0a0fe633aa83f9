#pragma once
// What the windows share: the title, the fonts, the edges where CP932 bytes meet Qt's text and
// paths, and the command boundary that keeps errors out of the event loop.
#include <QFont>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "convert/run_control.h"
#include "desktop/platform.h"
#include "text/bytes.h"
#include "text/error.h"
#include "text/messages.h"

class QApplication;

namespace orvane::desktop {

// "Orvane for ZARNer": the application's title, also the caption of every message box.
QString AppTitle();

// Names the application, sets its font and gives Qt's own texts (the file and folder dialogs,
// the edit fields' menu) in Japanese; called once, right after the application object exists.
void SetUpApplication(QApplication& application);

// The windows were designed by their outer size, frame included. The frame is the window
// system's, and it tells it only once a window is shown (and never where nothing decorates the
// windows); until then a nominal frame stands in: a 4-pixel border and a 19-pixel caption.
QMargins NominalFrame();
// Gives a window the outer size it was designed with: now, with the frame it is known to have,
// and once more when the window system tells the real frame. A fixed window cannot be resized.
void SetOuterSize(QWidget& window, QSize outer, bool fixed = false);
// Centres a window, frame included, on its screen.
void CentreOnScreen(QWidget& window);
// Keeps a window, frame included, within the available part of its screen at any scale factor:
// its size is capped to it and the window moved inside it, now and each time it is shown (a
// dialog that sizes itself when shown, such as the file dialog, is caught then). SetOuterSize
// caps the sizes it gives likewise.
void FitOnScreen(QWidget& window);

// "ＭＳ Ｐゴシック", 12 pixels: the font of every window. Where that font is not installed,
// IPAPGothic, which has the same metrics, stands in for it.
QFont WindowFont();
// "ＭＳ ゴシック", bold, 32 pixels (IPAGothic where missing): the name in the about box.
QFont NameFont();

// CP932 bytes as text, in one of two ways. Shown is for what is only read (messages, paths,
// captions): a byte that is not part of a valid CP932 character shows as U+FFFD. EditableText is
// for what an edit field holds and for what is shown beside such a field: such a byte becomes one
// character of the private range U+F780-U+F7FF (byte 0x80-0xFF), which no CP932 text can hold,
// so that EditedBytes gives it back and it survives an edit of the characters around it.
QString Shown(const Bytes& cp932);
QString EditableText(std::string_view cp932);
// The CP932 bytes of an edited text, the characters of U+F780-U+F7FF giving back their bytes;
// nothing when a character has no CP932 form.
std::optional<Bytes> EditedBytes(const QString& text);
// A message with its "%s" replaced by a text that need not have a CP932 form, such as a path.
QString ShownWith(const Bytes& message, const QString& argument);

// The CP932 bytes of a path as Qt gives it (BytesFromPath), or nothing.
std::optional<Bytes> PathBytes(const QString& path);
// The native path named by CP932 bytes, as Qt takes it.
QString NativePath(const Bytes& cp932);

// The object, given a name for findChild: each window names its widgets after the members that
// hold them, without the trailing underscore, so that tests reach them without friend access.
template <typename Object>
Object* Named(Object* object, const char* name) {
  object->setObjectName(QLatin1StringView(name));
  return object;
}

// Runs a command and returns the text of the error it raised, or nothing when it raised none:
// an error's own text, msg::OutOfMemory, or the description of any other standard exception.
template <typename Command>
std::optional<QString> ErrorOf(Command&& command) {
  try {
    command();
    return std::nullopt;
  } catch (const Error& e) {
    return QString::fromStdString(e.Utf8());
  } catch (const std::bad_alloc&) {
    return Shown(msg::OutOfMemory());
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  }
}

// Runs one command. An error it raises is shown with its own text and ends only that command,
// so that no exception reaches the event loop. True when the command ran without error.
template <typename Command>
bool Guarded(Platform& platform, QWidget* parent, Command&& command) {
  const std::optional<QString> error = ErrorOf(std::forward<Command>(command));
  if (error) platform.ShowMessage(parent, *error);
  return !error;
}

// Runs work on a thread of its own and returns once it has ended, the window's events going on
// meanwhile (it draws, and the progress dialog answers): for a step of a dialog that must finish
// before the dialog goes on, yet can take seconds. The platform's progress dialog shows label and
// the progress work reports through its RunControl, whose stop is the dialog's キャンセル. The
// caller keeps its own controls from starting anything else meanwhile. Returns the text of the
// error work raised, as ErrorOf does, or nothing.
std::optional<QString> WaitOffThread(Platform& platform, QWidget* parent, const QString& label,
                                     const std::function<void(const orvane::RunControl&)>& work);

// The handler with the signal's arguments, or with none when it takes none.
template <typename Handler, typename... Arguments>
void CallHandler(const Handler& handler, const Arguments&... arguments) {
  if constexpr (std::is_invocable_v<const Handler&, const Arguments&...>) {
    handler(arguments...);
  } else {
    handler();
  }
}

// connect() for every slot of the windows: the handler runs under Guarded, so that an error it
// raises is shown over window and never unwinds into Qt's event loop, where it would be undefined
// behaviour; the loop goes on with the next event. The handler takes the signal's arguments or
// none. window is also the connection's context: the connection ends with it.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(Platform& platform, QWidget* window, const Sender* sender,
                                       Signal signal, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
  return QObject::connect(
      sender, signal, window,
      [&platform, window, handler = std::move(handler)](const auto&... arguments) {
        Guarded(platform, window, [&] { CallHandler(handler, arguments...); });
      },
      type);
}

}  // namespace orvane::desktop
