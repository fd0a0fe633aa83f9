#pragma once
// What the windows need of the desktop, behind one small interface: the program uses the Qt
// implementation (qt_platform.h), the tests a double that records every message and answers the
// dialogs from a script, so that no modal box ever blocks a test.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace orvane::desktop {

// What the progress dialog of a command shows.
struct ProgressState {
  QString label;  // what is being done and on which file (the phase and the file's name)
  int done = 0;   // how far it is: done of total (total 0: not known yet)
  int total = 0;
  // A stop has been asked for: the dialog stays and says that the command is stopping.
  bool stopping = false;
  // The command can no longer stop (its files are being replaced): its cancel button is off.
  bool cancellable = true;

  bool operator==(const ProgressState&) const = default;
};

// The progress dialog of a command that runs off the window's thread: a label, a bar and a
// cancel button. Destroying it closes the dialog.
class CommandProgress {
 public:
  virtual ~CommandProgress() = default;
  // Shows the state; a state that is stopping shows the dialog at once, however short the run
  // has been, so that the user sees the stop being taken.
  virtual void Update(const ProgressState& state) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // A plain message box with one OK button, captioned with the application's title.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;

  // The same box with a button that unfolds more text below the message (the details).
  virtual void ShowDetailedMessage(QWidget* parent, const QString& text,
                                   const QString& details) = 0;

  // A question box with Yes and No buttons, captioned with the application's title; true for Yes.
  virtual bool Ask(QWidget* parent, const QString& question) = 0;

  // The open-file dialog with a title; the chosen file's full path, or nothing when cancelled.
  // A typed name that names no file is returned too: the command that opens it says so.
  virtual std::optional<QString> ChooseFile(QWidget* parent, const QString& title) = 0;

  // The same dialog letting several files be chosen at once (Ctrl- or Shift-click); their full
  // paths in the order the dialog gives them, or none when cancelled. A typed name that names no
  // file is returned too, as by ChooseFile.
  virtual QStringList ChooseFiles(QWidget* parent, const QString& title) = 0;

  // The folder browser with a caption, opened at startFolder when that folder exists; the chosen
  // folder's path, or nothing when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& caption,
                                              const QString& startFolder) = 0;

  // Opens a document by name in a folder through the desktop; false when the document is missing
  // or nothing could be started to show it.
  virtual bool OpenDocument(const QString& folder, const QString& name) = 0;

  // The progress of a command that has just started. The dialog appears only once the command
  // has run for half a second, so that a quick run shows nothing; cancel is called on the
  // window's thread when the user asks to stop (the cancel button, the close box, Esc), and
  // the dialog then stays until it is destroyed.
  virtual std::unique_ptr<CommandProgress> StartProgress(QWidget* parent,
                                                         std::function<void()> cancel) = 0;
};

}  // namespace orvane::desktop
