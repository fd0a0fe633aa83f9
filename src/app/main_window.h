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
class TForm2;
class TQuillonVerInfo;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Runs FormCreate: any message of the settings load is shown before this returns, so before
  // the window can appear.
  TForm1(orvane::Settings& settings, Platform& platform, QWidget* parent = nullptr);

  // Asks files still running to stop and waits for them.
  ~TForm1() override;

  // True while a command's files run (off the window's thread; the commands are disabled).
  bool Running() const { return run_ != nullptr; }

  // The windows created after this one, which the about and settings commands show.
  void Attach(TQuillonVerInfo* quillonVerInfo, TForm2* form2);
  // The same windows, made by the makers when their command is first chosen: building them at
  // start-up would delay the main window's first paint for dialogs most starts never open.
  void AttachOnFirstUse(std::function<TQuillonVerInfo*()> makeQuillonVerInfo,
                        std::function<TForm2*()> makeForm2);

  // The command that runs each file of an import: RunCommand, unless a test stands in for it.
  void SetCommand(orvane::app::Command command);

  // The folder the program was started from, with one trailing separator (CP932).
  const orvane::Bytes& StartFolder() const { return startFolder_; }

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose
  void dragEnterEvent(QDragEnterEvent* event) override;
  // Runs the dropped files one after the other, each by the kind its name gives.
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildPanel();
  void BuildMenu();
  void ConnectHandlers();
  QToolButton* MakeToolButton(const char* name, int left, const QIcon& glyph, const QString& hint);

  void FormCreate();
  void ZARN1Click();
  void ZARN2Click();
  void ZARN3Click();
  void ZARN4Click();
  void ZARN5Click();
  void VORTANDATA1Click();
  void N5Click();
  void N2Click();
  void About1Click();
  void Exit1Click();
  // Takes back the last import not yet taken back, after asking; the question names the files
  // changed since that import, whose changes would be lost. Finding the import and taking it
  // back each run off the window's thread, as the imports do.
  void UndoImportClick();
  // Turns the watch of the ZARN download folder on (after choosing the folder) or off; the choice
  // is kept beside Orvane.ini (settings/watch_settings.h), and a watch that was on starts again
  // with the window.
  void WatchFolderClick();
  void StartWatch();
  void AskUndo(const orvane::UndoReport& plan);
  void AskDrop(const orvane::UndoReport& plan);

  // The command's open-file dialog, then every file chosen, in order.
  void RunImport(orvane::InputKind kind);
  // Starts the files on a thread of their own, one after the other (batch.h), with a progress
  // dialog; they are reported in one box once they have all run.
  void RunFiles(const std::vector<orvane::app::FileRun>& runs);
  struct Run;
  // Runs a command's work off the window's thread with the commands off and a progress dialog
  // that follows it; FinishRun, on the window's thread, then runs its end.
  void StartRun(std::unique_ptr<Run> run);
  void ShowProgress();
  void FinishRun();
  void SetCommandsEnabled(bool enabled);
  void ShowHostFolder();
  void FitHostFolder();

  // The components. Each command has a tool button and a menu item, which run the same handler
  // (connected through ConnectGuarded, so that an error ends only the command):
  //   handler            tool button               menu item
  //   ZARN1Click         importOddsButton_         importOddsAction_
  //   ZARN2Click         importHorsesButton_       importHorsesAction_
  //   ZARN3Click         importInformationButton_  importInformationAction_
  //   ZARN4Click         importResultsButton_      importResultsAction_
  //   ZARN5Click         importPreRaceButton_      importPreRaceAction_
  //   VORTANDATA1Click   chooseDataFolderButton_   chooseDataFolderAction_
  //   N5Click            itemSettingsButton_       itemSettingsAction_
  //   N2Click            helpButton_               helpAction_
  //   About1Click        -                         aboutAction_
  //   Exit1Click         exitButton_               exitAction_
  //   UndoImportClick    -                         undoImportAction_
  //   WatchFolderClick   -                         watchFolderAction_ (checkable)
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
  Platform& platform_;
  orvane::Bytes startFolder_;
  TQuillonVerInfo* quillonVerInfo_ = nullptr;
  TForm2* form2_ = nullptr;
  std::function<TQuillonVerInfo*()> makeQuillonVerInfo_;
  std::function<TForm2*()> makeForm2_;

  orvane::app::Command command_ = orvane::RunCommand;
  std::unique_ptr<Run> run_;  // the command running, if any
  std::unique_ptr<orvane::app::FolderWatch> folderWatch_;
  bool closeWhenDone_ = false;  // the window was closed while they ran
};
