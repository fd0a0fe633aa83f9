#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "app/about_box.h"
#include "app/pictures.h"
#include "app/runner.h"
#include "convert/command.h"
#include "convert/history.h"
#include "desktop/desktop.h"
#include "dialog/item_settings_dialog.h"
#include "settings/watch_settings.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

using orvane::app::Run;
using orvane::desktop::ConnectGuarded;
using orvane::desktop::Guarded;
using orvane::desktop::Named;
using orvane::desktop::Shown;
using orvane::desktop::ShownWith;

// The window, frame and menu bar included.
constexpr QSize kOuterSize(276, 170);
constexpr int kPanelHeight = 33;
constexpr int kLabelLeft = 8;
// How often the progress dialog follows a run.
constexpr std::chrono::milliseconds kProgressInterval{100};

// The client area: the panel across the top, the picture filling the rest, the labels over it.
class ClientArea : public QWidget {
 public:
  using QWidget::QWidget;
  QWidget* panel = nullptr;
  QWidget* picture = nullptr;
  std::function<void()> resized;

 protected:
  void resizeEvent(QResizeEvent*) override {
    panel->setGeometry(0, 0, width(), kPanelHeight);
    picture->setGeometry(0, kPanelHeight, width(), height() - kPanelHeight);
    if (resized) resized();
  }
};

// The menu bar as on Windows: Alt pressed and released alone highlights the first menu, the
// arrow keys move along and open the menus, Esc leaves. Some of Qt's styles leave Alt to the
// window, and Fusion, the usual one on Linux, takes it but highlights a menu only while it is
// open, so that nothing shows that Alt did anything.
class KeyboardMenuBarStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

  // The bar has the focus only while it is worked from the keyboard; its current menu is then
  // drawn as an open one is.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget &&
        widget->hasFocus()) {
      QStyleOptionMenuItem current = *item;
      current.state |= State_Sunken;
      QProxyStyle::drawControl(element, &current, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// The current directory as the program's paths hold it. A directory that no CP932 text names is
// used through the relative name "./", which still reaches it as long as the program does not
// change directory, and the user is told why.
orvane::Bytes CurrentFolder(orvane::desktop::Platform& platform, QWidget* parent) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error) {
    if (auto bytes = orvane::BytesFromPath(current)) return orvane::WithTrailingSeparator(*bytes);
  }
  platform.ShowMessage(parent, ShownWith(orvane::msg::NoCp932StartFolder(),
                                         QString::fromStdU16String(current.u16string())));
  return orvane::WithTrailingSeparator(".");
}

// Only local files can be run; a drag that brings none is not taken.
std::vector<orvane::app::FileRun> DroppedFiles(const QMimeData* data) {
  std::vector<orvane::app::FileRun> runs;
  if (!data || !data->hasUrls()) return runs;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) runs.push_back({url.toLocalFile(), std::nullopt});
  }
  return runs;
}

// ChangedSinceImport and the files, one a line.
QString ChangedFiles(const orvane::UndoReport& report) {
  QString text = Shown(orvane::msg::ChangedSinceImport());
  for (const orvane::Bytes& path : report.changed) text += "\n  " + Shown(path);
  return text;
}

}  // namespace

MainWindow::MainWindow(orvane::Settings& settings, orvane::desktop::Platform& platform,
                       QWidget* parent)
    : QMainWindow(parent), settings_(settings), platform_(platform) {
  setWindowTitle(orvane::desktop::AppTitle());
  setFont(orvane::desktop::WindowFont());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  BuildPanel();
  BuildMenu();
  ConnectHandlers();
  // Files dropped on the window are run by the kinds their names give.
  setAcceptDrops(true);

  orvane::desktop::SetOuterSize(*this, kOuterSize);
  orvane::desktop::FitOnScreen(*this);
  orvane::desktop::CentreOnScreen(*this);
  LoadStartSettings();
}

QToolButton* MainWindow::MakeToolButton(const char* name, int left, const QIcon& glyph,
                                        const QString& hint) {
  auto* button = Named(new QToolButton(toolPanel_), name);
  button->setGeometry(left, 4, 25, 25);
  button->setIcon(glyph);
  button->setIconSize(QSize(16, 16));
  button->setToolTip(hint);
  // A screen reader has only the glyph otherwise: it says the caption, as the hint shows it.
  button->setAccessibleName(hint);
  button->setAccessibleDescription(hint);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void MainWindow::BuildPanel() {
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
  client->resized = [this] { FitHostFolder(); };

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
  dataFolderLabel_->move(kLabelLeft, 80);
  QPalette red = dataFolderLabel_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  dataFolderLabel_->setPalette(red);
}

void MainWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  auto* keyboardStyle = new KeyboardMenuBarStyle;
  keyboardStyle->setParent(bar);
  bar->setStyle(keyboardStyle);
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
  undoImportAction_ = item(fileMenu_, "undoImportAction", Shown(orvane::msg::UndoCommand()));
  watchFolderAction_ =
      item(fileMenu_, "watchFolderAction", Shown(orvane::msg::WatchFolderCommand()));
  watchFolderAction_->setCheckable(true);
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

  // F10 is the other key that reaches the menus on Windows; here it opens the first one.
  auto* menuKey = Named(new QAction(this), "menuKeyAction");
  menuKey->setShortcut(Qt::Key_F10);
  menuKey->setShortcutContext(Qt::WindowShortcut);
  addAction(menuKey);
  ConnectGuarded(platform_, this, menuKey, &QAction::triggered,
                 [this] { menuBar()->setActiveAction(fileMenu_->menuAction()); });
}

void MainWindow::ConnectHandlers() {
  const auto both = [this](QToolButton* button, QAction* item, void (MainWindow::*handler)()) {
    const auto run = [this, handler] { (this->*handler)(); };
    if (button) ConnectGuarded(platform_, this, button, &QToolButton::clicked, run);
    if (item) ConnectGuarded(platform_, this, item, &QAction::triggered, run);
  };
  both(importOddsButton_, importOddsAction_, &MainWindow::ImportOdds);
  both(importHorsesButton_, importHorsesAction_, &MainWindow::ImportHorseData);
  // The menu items of the information and pre-race imports run the same commands as their
  // buttons: a menu entry that does nothing would only puzzle.
  both(importInformationButton_, importInformationAction_, &MainWindow::ImportInformation);
  both(importResultsButton_, importResultsAction_, &MainWindow::ImportResults);
  both(importPreRaceButton_, importPreRaceAction_, &MainWindow::ImportPreRace);
  both(chooseDataFolderButton_, chooseDataFolderAction_, &MainWindow::ChooseDataFolder);
  both(itemSettingsButton_, itemSettingsAction_, &MainWindow::ShowItemSettings);
  both(helpButton_, helpAction_, &MainWindow::ShowHelp);
  both(nullptr, aboutAction_, &MainWindow::ShowAbout);
  both(nullptr, undoImportAction_, &MainWindow::UndoLastImport);
  both(nullptr, watchFolderAction_, &MainWindow::ToggleFolderWatch);
  both(exitButton_, exitAction_, &MainWindow::Exit);
}

void MainWindow::Attach(AboutBox* aboutBox, ItemSettingsDialog* itemSettings) {
  aboutBox_ = aboutBox;
  itemSettings_ = itemSettings;
}

void MainWindow::AttachOnFirstUse(std::function<AboutBox*()> makeAboutBox,
                                  std::function<ItemSettingsDialog*()> makeItemSettings) {
  makeAboutBox_ = std::move(makeAboutBox);
  makeItemSettings_ = std::move(makeItemSettings);
}

void MainWindow::LoadStartSettings() {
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
  StartWatch();
}

// The watch as its settings have it. The files that arrive run as dropped ones do.
void MainWindow::StartWatch() {
  using orvane::app::FolderWatch;
  folderWatch_ = std::make_unique<FolderWatch>(
      platform_, this,
      FolderWatch::Hooks{
          [this] { return settings_.hostFolder; },
          [this] { return Running() || QApplication::activeModalWidget() != nullptr; },
          [this](const std::vector<orvane::Bytes>& files) {
            std::vector<orvane::app::FileRun> runs;
            for (const orvane::Bytes& file : files)
              runs.push_back({orvane::desktop::NativePath(file), std::nullopt});
            RunFiles(runs);
          }});
  const orvane::WatchSettings watch = orvane::LoadWatchSettings(startFolder_);
  watchFolderAction_->setChecked(watch.on);
  if (watch.on) folderWatch_->Start(watch.folder);
}

void MainWindow::ToggleFolderWatch() {
  orvane::WatchSettings watch = orvane::LoadWatchSettings(startFolder_);
  watch.on = watchFolderAction_->isChecked();
  if (watch.on) {
    watchFolderAction_->setChecked(false);  // until a folder is chosen
    const std::optional<QString> chosen = platform_.ChooseFolder(
        this, Shown(orvane::msg::WatchFolderCaption()), orvane::desktop::NativePath(watch.folder));
    if (!chosen) return;
    const std::optional<orvane::Bytes> folder = orvane::desktop::PathBytes(*chosen);
    if (!folder) {
      platform_.ShowMessage(this, ShownWith(orvane::msg::NoCp932Folder(), *chosen));
      return;
    }
    watch.folder = orvane::WithTrailingSeparator(*folder);
  }
  orvane::SaveWatchSettings(startFolder_, watch);
  watchFolderAction_->setChecked(watch.on);
  watch.on ? folderWatch_->Start(watch.folder) : folderWatch_->Stop();
}

void MainWindow::ShowHostFolder() {
  dataFolderLabel_->setToolTip(Shown(settings_.hostFolder));
  // The label may show the path elided; a screen reader gets it whole.
  dataFolderLabel_->setAccessibleName(dataFolderCaption_->text());
  dataFolderLabel_->setAccessibleDescription(Shown(settings_.hostFolder));
  FitHostFolder();
}

// A path wider than the window loses its middle, where the folders between the drive and the
// last folders are; the hint shows it whole.
void MainWindow::FitHostFolder() {
  // The window's width, which the client area has once laid out.
  const int room = width() - 2 * kLabelLeft;
  const QString path = dataFolderLabel_->toolTip();
  dataFolderLabel_->setText(
      dataFolderLabel_->fontMetrics().elidedText(path, Qt::ElideMiddle, room));
  dataFolderLabel_->adjustSize();
}

void MainWindow::RunImport(orvane::InputKind kind) {
  const QStringList chosen = platform_.ChooseFiles(this, Shown(orvane::KindOf(kind).dialogTitle));
  std::vector<orvane::app::FileRun> runs;
  for (const QString& path : chosen) runs.push_back({path, kind});
  RunFiles(runs);
}

// A run still going is asked to stop and waited for as run_ goes (Run's destructor).
MainWindow::~MainWindow() = default;

void MainWindow::SetCommand(orvane::app::Command command) { command_ = std::move(command); }

void MainWindow::RunFiles(const std::vector<orvane::app::FileRun>& runs) {
  if (runs.empty() || run_) return;
  auto run = std::make_unique<Run>();
  run->count = runs.size();
  run->Starting(0, QFileInfo(runs.front().path).fileName());
  auto outcomes = std::make_shared<std::vector<orvane::app::FileOutcome>>();
  run->work = [runs, settings = settings_, command = command_, outcomes](Run& self) {
    const orvane::RunOptions options = self.Options();
    *outcomes = orvane::app::RunFiles(
        runs, settings, options,
        [&](std::size_t i) { self.Starting(i, QFileInfo(runs[i].path).fileName()); }, command);
  };
  run->end = [this, outcomes] {
    const orvane::app::Report report = orvane::app::OutcomeReport(*outcomes);
    if (report.details.isEmpty()) {
      platform_.ShowMessage(this, report.text);
    } else {
      platform_.ShowDetailedMessage(this, report.text, report.details);
    }
  };
  StartRun(std::move(run));
}

void MainWindow::StartRun(std::unique_ptr<Run> run) {
  // The progress comes first, so that a stop asked for at once is seen by the work's start.
  run->progress = platform_.StartProgress(this, [stop = &run->stop] { *stop = true; });
  connect(&run->poll, &QTimer::timeout, this, &MainWindow::ShowProgress);
  // Nothing below throws, so the window is never left with its commands off and no run.
  run_ = std::move(run);
  SetCommandsEnabled(false);
  setCursor(Qt::BusyCursor);
  run_->poll.start(kProgressInterval);
  run_->Start(this, [this] { FinishRun(); });
  ShowProgress();
}

void MainWindow::ShowProgress() {
  if (run_) run_->progress->Update(run_->State());
}

void MainWindow::FinishRun() {
  const std::unique_ptr<Run> run = std::move(run_);
  run->poll.stop();
  run->progress.reset();
  unsetCursor();
  SetCommandsEnabled(true);
  if (const std::optional<QString> failure = run->Finish()) platform_.ShowMessage(this, *failure);
  if (std::exchange(closeWhenDone_, false)) close();
}

void MainWindow::SetCommandsEnabled(bool enabled) {
  for (QAction* action :
       {importOddsAction_, importHorsesAction_, importInformationAction_, importResultsAction_,
        importPreRaceAction_, undoImportAction_, chooseDataFolderAction_, itemSettingsAction_})
    action->setEnabled(enabled);
  for (QToolButton* button :
       {importOddsButton_, importHorsesButton_, importInformationButton_, importResultsButton_,
        importPreRaceButton_, chooseDataFolderButton_, itemSettingsButton_})
    button->setEnabled(enabled);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!run_ && !DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::vector<orvane::app::FileRun> runs = DroppedFiles(event->mimeData());
  if (runs.empty()) return;
  event->acceptProposedAction();
  Guarded(platform_, this, [&] { RunFiles(runs); });
}

void MainWindow::ImportOdds() { RunImport(orvane::InputKind::Odds); }
void MainWindow::ImportHorseData() { RunImport(orvane::InputKind::Horse); }
void MainWindow::ImportInformation() { RunImport(orvane::InputKind::Information); }
void MainWindow::ImportResults() { RunImport(orvane::InputKind::Results); }
void MainWindow::ImportPreRace() { RunImport(orvane::InputKind::PreRace); }

void MainWindow::UndoLastImport() {
  if (run_) return;
  // Finding what would be taken back reads the history and every file of the import: off the
  // window's thread too.
  auto plan = std::make_shared<orvane::UndoReport>();
  auto run = std::make_unique<Run>();
  run->canStop = false;
  run->Enter(orvane::RunPhase::Undoing, orvane::desktop::NativePath(settings_.hostFolder));
  run->work = [host = settings_.hostFolder, plan](Run&) { *plan = orvane::PlanUndo(host); };
  run->end = [this, plan] {
    if (!closeWhenDone_) AskUndo(*plan);
  };
  StartRun(std::move(run));
}

void MainWindow::AskUndo(const orvane::UndoReport& plan) {
  using orvane::UndoReport;
  if (plan.outcome == UndoReport::Outcome::NothingToUndo) {
    platform_.ShowMessage(this, Shown(orvane::msg::NothingToUndo()));
    return;
  }
  const QString label = Shown(orvane::ImportLabel(plan.entry));
  if (plan.outcome == UndoReport::Outcome::OtherFolder) {
    platform_.ShowMessage(this, ShownWith(orvane::msg::ForeignImport(), label) + "\n" +
                                    Shown(plan.entry.otherFolder));
    return;
  }
  if (plan.outcome == UndoReport::Outcome::Damaged) {
    AskDrop(plan);
    return;
  }
  const bool changed = plan.outcome == UndoReport::Outcome::ChangedSince;
  const QString question =
      changed ? label + "\n" + ChangedFiles(plan) + "\n" + Shown(orvane::msg::UndoAnyway())
              : ShownWith(orvane::msg::UndoQuestion(), label);
  if (!platform_.Ask(this, question)) return;
  auto report = std::make_shared<UndoReport>();
  auto run = std::make_unique<Run>();
  run->Enter(orvane::RunPhase::Undoing, Shown(plan.entry.source));
  // The files changed since were shown and the user chose to lose those changes; a file changed
  // after that question is not overwritten unasked.
  run->work = [host = settings_.hostFolder, changed, report](Run& self) {
    *report = orvane::UndoLastImport(host, changed, self.Control());
  };
  run->end = [this, report, label] {
    switch (report->outcome) {
      case UndoReport::Outcome::ChangedSince:
        platform_.ShowMessage(this, ChangedFiles(*report));
        break;
      case UndoReport::Outcome::Restored:
        platform_.ShowMessage(this, ShownWith(orvane::msg::Undone(), label));
        break;
      case UndoReport::Outcome::Cancelled:
        platform_.ShowMessage(this, Shown(orvane::msg::CancelledNothingWritten()));
        break;
      case UndoReport::Outcome::Damaged: AskDrop(*report); break;
      case UndoReport::Outcome::OtherFolder:
        platform_.ShowMessage(this, ShownWith(orvane::msg::ForeignImport(), label));
        break;
      case UndoReport::Outcome::NothingToUndo:
        platform_.ShowMessage(this, Shown(orvane::msg::NothingToUndo()));
        break;
    }
  };
  StartRun(std::move(run));
}

// A damaged import cannot be taken back, and it stands in front of every older one: after the
// reason, the user may take it out of the history, which touches no data file.
void MainWindow::AskDrop(const orvane::UndoReport& plan) {
  const QString label = Shown(orvane::ImportLabel(plan.entry));
  const QString question = ShownWith(orvane::msg::ImportDamaged(), label) + "\n" +
                           Shown(plan.entry.damage) + "\n" + Shown(orvane::msg::DropHint()) + "\n" +
                           ShownWith(orvane::msg::DropQuestion(), label);
  if (!platform_.Ask(this, question)) return;
  auto dropped = std::make_shared<std::optional<orvane::HistoryEntry>>();
  auto run = std::make_unique<Run>();
  run->canStop = false;
  run->Enter(orvane::RunPhase::Undoing, label);
  run->work = [host = settings_.hostFolder, dropped](Run&) {
    *dropped = orvane::DropLastImport(host);
  };
  run->end = [this, dropped] {
    platform_.ShowMessage(
        this, *dropped ? ShownWith(orvane::msg::Dropped(), Shown(orvane::ImportLabel(**dropped)))
                       : Shown(orvane::msg::NothingToDrop()));
  };
  StartRun(std::move(run));
}

void MainWindow::ChooseDataFolder() {
  const std::optional<QString> chosen =
      platform_.ChooseFolder(this, Shown(orvane::msg::DataFolderCommand()),
                             orvane::desktop::NativePath(settings_.hostFolder));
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

void MainWindow::ShowItemSettings() {
  if (!itemSettings_ && makeItemSettings_) itemSettings_ = makeItemSettings_();
  if (!itemSettings_) return;
  // The preview timer costs a refresh every millisecond, so it runs only while the dialog is up.
  itemSettings_->StartRefresh();
  struct StopRefresh {
    ItemSettingsDialog* dialog;
    ~StopRefresh() { dialog->StopRefresh(); }
  } stop{itemSettings_};
  itemSettings_->exec();
}

void MainWindow::ShowHelp() {
  const QString folder = orvane::desktop::NativePath(startFolder_);
  const QString name = QStringLiteral("Orvane.html");
  // The first start asks the user to read the help first; a help command that does nothing
  // visible would leave them guessing.
  if (!platform_.OpenDocument(folder, name)) {
    platform_.ShowMessage(this, ShownWith(orvane::msg::HelpNotOpened(),
                                          QDir::toNativeSeparators(QDir(folder).filePath(name))));
  }
}

void MainWindow::ShowAbout() {
  if (!aboutBox_ && makeAboutBox_) aboutBox_ = makeAboutBox_();
  if (aboutBox_) aboutBox_->exec();
}

void MainWindow::Exit() { close(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // A command still running is asked to stop, and its dialog says so at once; the window closes
  // once it has, after its box.
  if (run_) {
    run_->stop = true;
    closeWhenDone_ = true;
    ShowProgress();
    event->ignore();
    return;
  }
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
