#pragma once
// The desktop as the program meets it: Qt's message box, file dialog and folder browser, and the
// desktop's opener for documents.
#include "desktop/platform.h"

namespace orvane::desktop {

class QtPlatform : public Platform {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowDetailedMessage(QWidget* parent, const QString& text, const QString& details) override;
  bool Ask(QWidget* parent, const QString& question) override;
  std::optional<QString> ChooseFile(QWidget* parent, const QString& title) override;
  QStringList ChooseFiles(QWidget* parent, const QString& title) override;
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption,
                                      const QString& startFolder) override;
  bool OpenDocument(const QString& folder, const QString& name) override;
  std::unique_ptr<CommandProgress> StartProgress(QWidget* parent,
                                                 std::function<void()> cancel) override;
};

}  // namespace orvane::desktop
