#include "desktop/window_frame.h"

#include <windows.h>
// After windows.h, which it needs.
#include <dwmapi.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace orvane::desktop {
namespace {

// The window's outer rectangle as the user sees it, in physical pixels. With composition (always
// on Windows 8 and later) the visible frame is DWM's extended frame bounds: GetWindowRect there
// includes the invisible resize borders. Without it (Wine, Windows 7's basic theme) the frame is
// drawn whole and GetWindowRect is what shows.
bool VisibleRect(HWND hwnd, RECT& rect) {
  BOOL composition = FALSE;
  if (SUCCEEDED(::DwmIsCompositionEnabled(&composition)) && composition &&
      SUCCEEDED(::DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &rect, sizeof rect))) {
    return true;
  }
  return ::GetWindowRect(hwnd, &rect) != 0;
}

int Logical(LONG physical, qreal ratio) {
  return static_cast<int>(std::lround(static_cast<qreal>(physical) / ratio));
}

}  // namespace

QMargins VisibleFrame(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (!handle || !window.isVisible()) return {};
  // The offscreen platform of the tests has no window of the system's.
  if (QGuiApplication::platformName() != QLatin1String("windows")) return handle->frameMargins();
  const HWND hwnd = reinterpret_cast<HWND>(handle->winId());
  RECT outer{}, client{};
  POINT origin{0, 0};
  if (!VisibleRect(hwnd, outer) || !::GetClientRect(hwnd, &client) ||
      !::ClientToScreen(hwnd, &origin)) {
    return handle->frameMargins();
  }
  const qreal ratio = handle->devicePixelRatio();
  return QMargins(Logical(origin.x - outer.left, ratio), Logical(origin.y - outer.top, ratio),
                  Logical(outer.right - (origin.x + client.right), ratio),
                  Logical(outer.bottom - (origin.y + client.bottom), ratio));
}

}  // namespace orvane::desktop
