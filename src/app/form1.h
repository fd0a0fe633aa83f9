#pragma once
// The main window: the tool bar and menu from which every command runs, and the VORTAN data
// folder in use. Creating it loads the settings; closing it saves them.
#include <QMainWindow>

#include "app/platform.h"
#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

class QAction;
class QCloseEvent;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class TForm2;
class TQuillonVerInfo;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Runs FormCreate: any message of the settings load is shown before this returns, so before
  // the window can appear.
  TForm1(orvane::Settings& settings, Platform& platform, QWidget* parent = nullptr);

  // The windows created after this one, which the about and settings commands show.
  void Attach(TQuillonVerInfo* quillonVerInfo, TForm2* form2);

  // The folder the program was started from, with one trailing separator (CP932).
  const orvane::Bytes& StartFolder() const { return startFolder_; }

  // The components, in the order the form declares them. The folder browser and the open-file
  // dialog are the platform's.
  QMenuBar* MainMenu1;
  QMenu* FileMenu;
  QAction* ZARN1;
  QAction* ZARN2;
  QAction* N1;
  QAction* Exit1;
  QMenu* Help1;
  QAction* N2;
  QAction* About1;
  QAction* N3;
  QMenu* N4;
  QAction* VORTANDATA1;
  QLabel* Label1;
  QLabel* VORTANDataFolder;
  QAction* N5;
  QFrame* Panel1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;
  QToolButton* SpeedButton5;
  QToolButton* SpeedButton7;
  QToolButton* SpeedButton8;
  QToolButton* SpeedButton9;
  QAction* ZARN3;
  QAction* ZARN4;
  QAction* ZARN5;
  QToolButton* SpeedButton10;
  QLabel* Image1;

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose

 private:
  void BuildPanel();
  void BuildMenu();
  void ConnectHandlers();
  QToolButton* MakeSpeedButton(int left, const QIcon& glyph, const QString& hint);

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

  void RunImport(orvane::InputKind kind);
  void ShowHostFolder();

  orvane::Settings& settings_;
  Platform& platform_;
  orvane::Bytes startFolder_;
  TQuillonVerInfo* quillonVerInfo_ = nullptr;
  TForm2* form2_ = nullptr;
};
