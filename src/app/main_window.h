#pragma once
// The main window: the tool bar and menu from which every command runs, and the VORTAN data
// folder in use. Creating it loads the settings; closing it saves them.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

#include "app/batch.h"
#include "app/folder_watch.h"
#include "convert/history.h"
#include "desktop/platform.h"
#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class ItemSettingsDialog;
namespace orvane::app {
class Run;
}
class AboutBox;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Runs LoadStartSettings: any message of the settings load is shown before this returns, so
  // before the window can appear.
  MainWindow(orvane::Settings& settings, orvane::desktop::Platform& platform,
             QWidget* parent = nullptr);

  // Asks files still running to stop and waits for them.
  ~MainWindow() override;

  // True while a command's files run (off the window's thread; the commands are disabled).
  bool Running() const { return run_ != nullptr; }

  // The windows created after this one, which the about and settings commands show.
  void Attach(AboutBox* aboutBox, ItemSettingsDialog* itemSettings);
  // The same windows, made by the makers when their command is first chosen: building them at
  // start-up would delay the main window's first paint for dialogs most starts never open.
  void AttachOnFirstUse(std::function<AboutBox*()> makeAboutBox,
                        std::function<ItemSettingsDialog*()> makeItemSettings);

  // The command that runs each file of an import: RunCommand, unless a test stands in for it.
  void SetCommand(orvane::app::Command command);

  // The folder the program was started from, with one trailing separator (CP932).
  const orvane::Bytes& StartFolder() const { return startFolder_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  // Runs the dropped files one after the other, each by the kind its name gives.
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildPanel();
  void BuildMenu();
  void ConnectHandlers();
  QToolButton* MakeToolButton(const char* name, int left, const QIcon& glyph, const QString& hint);

  void LoadStartSettings();
  void ImportOdds();
  void ImportHorseData();
  void ImportInformation();
  void ImportResults();
  void ImportPreRace();
  void ChooseDataFolder();
  void ShowItemSettings();
  void ShowHelp();
  void ShowAbout();
  void Exit();
  // Takes back the last import not yet taken back, after asking; the question names the files
  // changed since that import, whose changes would be lost. Finding the import and taking it
  // back each run off the window's thread, as the imports do.
  void UndoLastImport();
  // Turns the watch of the ZARN download folder on (after choosing the folder) or off; the choice
  // is kept beside Orvane.ini (settings/watch_settings.h), and a watch that was on starts again
  // with the window.
  void ToggleFolderWatch();
  void StartWatch();
  void AskUndo(const orvane::UndoReport& plan);
  void AskDrop(const orvane::UndoReport& plan);

  // The command's open-file dialog, then every file chosen, in order.
  void RunImport(orvane::InputKind kind);
  // Starts the files on a thread of their own, one after the other (batch.h), with a progress
  // dialog; they are reported in one box once they have all run.
  void RunFiles(const std::vector<orvane::app::FileRun>& runs);
  // Runs a command's work off the window's thread with the commands off and a progress dialog
  // that follows it; FinishRun, on the window's thread, then runs its end.
  void StartRun(std::unique_ptr<orvane::app::Run> run);
  void ShowProgress();
  void FinishRun();
  void SetCommandsEnabled(bool enabled);
  void ShowHostFolder();
  void FitHostFolder();

  // The components. Each command has a tool button and a menu item (the about, undo and watch
  // commands a menu item only), which run the same handler (ConnectHandlers pairs them, through
  // ConnectGuarded, so that an error ends only the command).
  // Every widget carries its member's name without the underscore as its objectName. The folder
  // browser and the open-file dialog are the platform's.
  QMenu* fileMenu_ = nullptr;
  QAction* importOddsAction_ = nullptr;
  QAction* importHorsesAction_ = nullptr;
  QAction* importInformationAction_ = nullptr;
  QAction* importResultsAction_ = nullptr;
  QAction* importPreRaceAction_ = nullptr;
  QAction* undoImportAction_ = nullptr;
  QAction* watchFolderAction_ = nullptr;
  QAction* exitAction_ = nullptr;
  QMenu* settingsMenu_ = nullptr;
  QAction* chooseDataFolderAction_ = nullptr;
  QAction* itemSettingsAction_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* helpAction_ = nullptr;
  QAction* aboutAction_ = nullptr;

  QFrame* toolPanel_ = nullptr;
  QToolButton* importOddsButton_ = nullptr;
  QToolButton* importHorsesButton_ = nullptr;
  QToolButton* importInformationButton_ = nullptr;
  QToolButton* importResultsButton_ = nullptr;
  QToolButton* importPreRaceButton_ = nullptr;
  QToolButton* chooseDataFolderButton_ = nullptr;
  QToolButton* itemSettingsButton_ = nullptr;
  QToolButton* helpButton_ = nullptr;
  QToolButton* exitButton_ = nullptr;
  QLabel* backgroundPicture_ = nullptr;
  QLabel* dataFolderCaption_ = nullptr;
  QLabel* dataFolderLabel_ = nullptr;  // the VORTAN data folder in use, in red; whole in its hint

  orvane::Settings& settings_;
  orvane::desktop::Platform& platform_;
  orvane::Bytes startFolder_;
  AboutBox* aboutBox_ = nullptr;
  ItemSettingsDialog* itemSettings_ = nullptr;
  std::function<AboutBox*()> makeAboutBox_;
  std::function<ItemSettingsDialog*()> makeItemSettings_;

  orvane::app::Command command_ = orvane::RunCommand;
  std::unique_ptr<orvane::app::Run> run_;  // the command running, if any
  std::unique_ptr<orvane::app::FolderWatch> folderWatch_;
  bool closeWhenDone_ = false;  // the window was closed while they ran
};
