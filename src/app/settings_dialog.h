#pragma once
// The display-item settings dialog as the main window uses it: a modal window and the preview
// timer that must run only while it is shown.
#include <QDialog>
#include <QTimer>
#include <memory>

#include "app/platform.h"
#include "settings/settings.h"

namespace orvane::app {

struct SettingsDialog {
  std::unique_ptr<QDialog> window;
  QTimer* timer;  // owned by window
};

SettingsDialog CreateSettingsDialog(Settings& settings, Platform& platform, QWidget* parent);

}  // namespace orvane::app
