#include "desktop/window_frame.h"

#include <QWidget>
#include <QWindow>

namespace orvane::desktop {

QMargins VisibleFrame(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  if (!handle || !window.isVisible()) return {};
  return handle->frameMargins();
}

}  // namespace orvane::desktop
