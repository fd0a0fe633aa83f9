#pragma once
// A platform that opens nothing: it records every message and cancels every dialog.
#include <QStringList>

#include "app/platform.h"

class RecordingPlatform final : public Platform {
 public:
  void ShowMessage(QWidget*, const QString& text) override { messages << text; }
  std::optional<QString> ChooseFile(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
  void OpenDocument(const QString&, const QString&) override {}

  QStringList messages;
};
