#pragma once
// What the windows need of the desktop, behind one small interface: the program uses the Qt
// implementation (qt_platform.h), the tests a double that records every message and answers the
// dialogs from a script, so that no modal box ever blocks a test.
#include <QString>
#include <optional>

class QWidget;

class Platform {
 public:
  virtual ~Platform() = default;

  // A plain message box with one OK button, captioned with the application's title.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;

  // The open-file dialog with a title; the chosen file's full path, or nothing when cancelled.
  // A typed name that names no file is returned too: the command that opens it says so.
  virtual std::optional<QString> ChooseFile(QWidget* parent, const QString& title) = 0;

  // The folder browser with a caption, opened at startFolder when that folder exists; the chosen
  // folder's path, or nothing when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption,
                                              const QString& startFolder) = 0;

  // Opens a document by name in a folder through the desktop; false when the document is missing
  // or nothing could be started to show it.
  virtual bool OpenDocument(const QString& folder, const QString& name) = 0;
};
