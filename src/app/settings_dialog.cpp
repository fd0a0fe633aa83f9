#include "app/settings_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane::app {

// Stands in for the settings dialog until it is part of the program.
SettingsDialog CreateSettingsDialog(Settings&, Platform&, QWidget* parent) {
  auto window = std::make_unique<QDialog>(parent);
  window->setWindowTitle(QStringLiteral("データ表示項目の設定"));
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(new QLabel(QStringLiteral("データ表示項目の設定は準備中です。"), window.get()));
  auto* close = new QPushButton(QStringLiteral("閉じる"), window.get());
  QObject::connect(close, &QPushButton::clicked, window.get(), &QDialog::accept);
  layout->addWidget(close);
  auto* timer = new QTimer(window.get());
  timer->setInterval(1);
  return {std::move(window), timer};
}

}  // namespace orvane::app
