#include "app/form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <filesystem>

#include "app/pictures.h"
#include "app/quillon_ver_info.h"
#include "convert/command.h"
#include "desktop/desktop.h"
#include "dialog/form2.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

using orvane::desktop::ConnectGuarded;
using orvane::desktop::Guarded;
using orvane::desktop::Named;
using orvane::desktop::Shown;
using orvane::desktop::ShownWith;

constexpr int kClientWidth = 276;
constexpr int kClientHeight = 170;
constexpr int kPanelHeight = 33;

// The client area: the panel across the top, the picture filling the rest, the labels over it.
class ClientArea : public QWidget {
 public:
  using QWidget::QWidget;
  QWidget* panel = nullptr;
  QWidget* picture = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override {
    panel->setGeometry(0, 0, width(), kPanelHeight);
    picture->setGeometry(0, kPanelHeight, width(), height() - kPanelHeight);
  }
};

// The busy cursor while a command runs; the window does not answer meanwhile.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The current directory as the program's paths hold it. A directory that no CP932 text names is
// used through the relative name "./", which still reaches it as long as the program does not
// change directory, and the user is told why.
orvane::Bytes CurrentFolder(Platform& platform, QWidget* parent) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error) {
    if (auto bytes = orvane::BytesFromPath(current)) return orvane::WithTrailingSeparator(*bytes);
  }
  platform.ShowMessage(parent, ShownWith(orvane::msg::NoCp932StartFolder(),
                                         QString::fromStdString(current.native())));
  return orvane::WithTrailingSeparator(".");
}

}  // namespace

TForm1::TForm1(orvane::Settings& settings, Platform& platform, QWidget* parent)
    : QMainWindow(parent), settings_(settings), platform_(platform) {
  setWindowTitle(orvane::desktop::AppTitle());
  setFont(orvane::desktop::WindowFont());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  BuildPanel();
  BuildMenu();
  ConnectHandlers();

  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
  FormCreate();
}

QToolButton* TForm1::MakeToolButton(const char* name, int left, const QIcon& glyph,
                                    const QString& hint) {
  auto* button = Named(new QToolButton(toolPanel_), name);
  button->setGeometry(left, 4, 25, 25);
  button->setIcon(glyph);
  button->setIconSize(QSize(16, 16));
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void TForm1::BuildPanel() {
  using namespace orvane::app;
  auto* client = new ClientArea(this);
  setCentralWidget(client);

  backgroundPicture_ = Named(new QLabel(client), "backgroundPicture");
  backgroundPicture_->setPixmap(BackgroundPicture());
  backgroundPicture_->setScaledContents(true);
  client->picture = backgroundPicture_;

  toolPanel_ = Named(new QFrame(client), "toolPanel");
  toolPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  toolPanel_->setAutoFillBackground(true);
  QPalette face = toolPanel_->palette();
  face.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
  toolPanel_->setPalette(face);
  client->panel = toolPanel_;

  importOddsButton_ =
      MakeToolButton("importOddsButton", 8, OddsGlyph(), Shown(orvane::msg::ImportOddsCommand()));
  importHorsesButton_ = MakeToolButton("importHorsesButton", 33, HorseGlyph(),
                                       Shown(orvane::msg::ImportHorseCommand()));
  importInformationButton_ = MakeToolButton("importInformationButton", 58, InformationGlyph(),
                                            Shown(orvane::msg::ImportInformationCommand()));
  importResultsButton_ = MakeToolButton("importResultsButton", 83, ResultsGlyph(),
                                        Shown(orvane::msg::ImportResultsHint()));
  importPreRaceButton_ = MakeToolButton("importPreRaceButton", 108, PreRaceGlyph(),
                                        Shown(orvane::msg::ImportPreRaceCommand()));
  chooseDataFolderButton_ = MakeToolButton("chooseDataFolderButton", 141, FolderGlyph(),
                                           Shown(orvane::msg::DataFolderCommand()));
  itemSettingsButton_ = MakeToolButton("itemSettingsButton", 166, ItemsGlyph(),
                                       Shown(orvane::msg::ItemSettingsCommand()));
  helpButton_ =
      MakeToolButton("helpButton", 199, HelpGlyph(), Shown(orvane::msg::ShowHelpCommand()));
  exitButton_ = MakeToolButton("exitButton", 233, ExitGlyph(), Shown(orvane::msg::ExitCommand()));

  dataFolderCaption_ =
      Named(new QLabel(Shown(orvane::msg::DataFolderCaption()), client), "dataFolderCaption");
  dataFolderCaption_->move(8, 56);
  dataFolderCaption_->adjustSize();

  dataFolderLabel_ = Named(new QLabel(client), "dataFolderLabel");
  dataFolderLabel_->move(8, 80);
  QPalette red = dataFolderLabel_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  dataFolderLabel_->setPalette(red);
}

void TForm1::BuildMenu() {
  QMenuBar* bar = menuBar();
  const auto item = [](QMenu* menu, const char* name, const QString& caption) {
    return Named(menu->addAction(caption), name);
  };
  fileMenu_ = Named(bar->addMenu(Shown(orvane::msg::FileMenu())), "fileMenu");
  importOddsAction_ = item(fileMenu_, "importOddsAction", Shown(orvane::msg::ImportOddsCommand()));
  importHorsesAction_ =
      item(fileMenu_, "importHorsesAction", Shown(orvane::msg::ImportHorseCommand()));
  importInformationAction_ =
      item(fileMenu_, "importInformationAction", Shown(orvane::msg::ImportInformationCommand()));
  importResultsAction_ =
      item(fileMenu_, "importResultsAction", Shown(orvane::msg::ImportResultsCommand()));
  importPreRaceAction_ =
      item(fileMenu_, "importPreRaceAction", Shown(orvane::msg::ImportPreRaceCommand()));
  fileMenu_->addSeparator();
  exitAction_ = item(fileMenu_, "exitAction", Shown(orvane::msg::ExitCommand()));

  settingsMenu_ = Named(bar->addMenu(Shown(orvane::msg::SettingsMenu())), "settingsMenu");
  chooseDataFolderAction_ =
      item(settingsMenu_, "chooseDataFolderAction", Shown(orvane::msg::DataFolderCommand()));
  itemSettingsAction_ =
      item(settingsMenu_, "itemSettingsAction", Shown(orvane::msg::ItemSettingsCommand()));

  helpMenu_ = Named(bar->addMenu(Shown(orvane::msg::HelpMenu())), "helpMenu");
  helpAction_ = item(helpMenu_, "helpAction", Shown(orvane::msg::ShowHelpCommand()));
  helpMenu_->addSeparator();
  aboutAction_ = item(helpMenu_, "aboutAction", Shown(orvane::msg::AboutCommand()));
}

void TForm1::ConnectHandlers() {
  const auto both = [this](QToolButton* button, QAction* item, void (TForm1::*handler)()) {
    const auto run = [this, handler] { (this->*handler)(); };
    if (button) ConnectGuarded(platform_, this, button, &QToolButton::clicked, run);
    if (item) ConnectGuarded(platform_, this, item, &QAction::triggered, run);
  };
  both(importOddsButton_, importOddsAction_, &TForm1::ZARN1Click);
  both(importHorsesButton_, importHorsesAction_, &TForm1::ZARN2Click);
  // The menu items of the information and pre-race imports run the same commands as their
  // buttons: a menu entry that does nothing would only puzzle.
  both(importInformationButton_, importInformationAction_, &TForm1::ZARN3Click);
  both(importResultsButton_, importResultsAction_, &TForm1::ZARN4Click);
  both(importPreRaceButton_, importPreRaceAction_, &TForm1::ZARN5Click);
  both(chooseDataFolderButton_, chooseDataFolderAction_, &TForm1::VORTANDATA1Click);
  both(itemSettingsButton_, itemSettingsAction_, &TForm1::N5Click);
  both(helpButton_, helpAction_, &TForm1::N2Click);
  both(nullptr, aboutAction_, &TForm1::About1Click);
  both(exitButton_, exitAction_, &TForm1::Exit1Click);
}

void TForm1::Attach(TQuillonVerInfo* quillonVerInfo, TForm2* form2) {
  quillonVerInfo_ = quillonVerInfo;
  form2_ = form2;
}

void TForm1::FormCreate() {
  startFolder_ = CurrentFolder(platform_, this);
  // An error of the load is shown and leaves the folder label empty; start-up goes on.
  Guarded(platform_, this, [this] {
    switch (orvane::LoadSettings(settings_, orvane::IniPath(startFolder_), startFolder_)) {
      case orvane::LoadMessage::FirstStart:
        platform_.ShowMessage(this, Shown(orvane::msg::FirstStart()));
        break;
      case orvane::LoadMessage::VersionMismatch:
        platform_.ShowMessage(this, Shown(orvane::msg::VersionMismatch()));
        break;
      case orvane::LoadMessage::None: break;
    }
    ShowHostFolder();
  });
}

void TForm1::ShowHostFolder() {
  dataFolderLabel_->setText(Shown(settings_.hostFolder));
  dataFolderLabel_->adjustSize();
}

void TForm1::RunImport(orvane::InputKind kind) {
  const orvane::KindInfo& info = orvane::KindOf(kind);
  const std::optional<QString> chosen = platform_.ChooseFile(this, Shown(info.dialogTitle));
  if (!chosen) return;
  const std::optional<orvane::Bytes> file = orvane::desktop::PathBytes(*chosen);
  if (!file) {
    platform_.ShowMessage(this, ShownWith(orvane::msg::NoCp932Name(), *chosen));
    return;
  }
  const orvane::CommandResult result = [&] {
    BusyCursor busy;
    return orvane::RunCommand(kind, *file, settings_);
  }();
  platform_.ShowMessage(this, Shown(result.message));
}

void TForm1::ZARN1Click() { RunImport(orvane::InputKind::Odds); }
void TForm1::ZARN2Click() { RunImport(orvane::InputKind::Horse); }
void TForm1::ZARN3Click() { RunImport(orvane::InputKind::Information); }
void TForm1::ZARN4Click() { RunImport(orvane::InputKind::Results); }
void TForm1::ZARN5Click() { RunImport(orvane::InputKind::PreRace); }

void TForm1::VORTANDATA1Click() {
  const std::optional<QString> chosen =
      platform_.ChooseFolder(this, Shown(orvane::msg::DataFolderCommand()));
  if (!chosen) return;
  // A name with no CP932 form could only be stored garbled, and the imports would then write
  // somewhere else; the folder is refused instead.
  const std::optional<orvane::Bytes> folder = orvane::desktop::PathBytes(*chosen);
  if (!folder) {
    platform_.ShowMessage(this, ShownWith(orvane::msg::NoCp932Folder(), *chosen));
    return;
  }
  settings_.hostFolder = orvane::WithTrailingSeparator(*folder);
  ShowHostFolder();
}

void TForm1::N5Click() {
  if (!form2_) return;
  // The preview timer costs a refresh every millisecond, so it runs only while the dialog is up.
  form2_->StartRefresh();
  struct StopRefresh {
    TForm2* dialog;
    ~StopRefresh() { dialog->StopRefresh(); }
  } stop{form2_};
  form2_->exec();
}

void TForm1::N2Click() {
  platform_.OpenDocument(orvane::desktop::NativePath(startFolder_), QStringLiteral("Orvane.html"));
}

void TForm1::About1Click() {
  if (quillonVerInfo_) quillonVerInfo_->exec();
}

void TForm1::Exit1Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  // A failed save keeps the window open, so that the settings are not lost with it; closing
  // again tries again.
  const bool saved = Guarded(
      platform_, this, [this] { orvane::SaveSettings(settings_, orvane::IniPath(startFolder_)); });
  if (saved) {
    event->accept();
  } else {
    event->ignore();
  }
}
