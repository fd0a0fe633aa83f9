#pragma once
// The frame of a shown window as the user sees it, which is what the windows' outer sizes are
// designed by. One implementation per system (other/window_frame.cpp, windows/window_frame.cpp).
#include <QMargins>

class QWidget;

namespace orvane::desktop {

// The frame around the client area of window, in the window's own pixels; nothing while the
// window is not shown or the window system has not told it. Windows: the visible frame, which
// Qt's frame margins are not: Qt takes the side and bottom borders for the invisible resize
// borders of Windows 10 and 11 and leaves them out, also where they are drawn (Wine, Windows'
// own frames without composition). Elsewhere: Qt's frame margins, as the window system tells them.
QMargins VisibleFrame(const QWidget& window);

}  // namespace orvane::desktop
