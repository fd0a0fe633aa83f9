#include "app/form1.h"

#include <QAction>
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
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <utility>

#include "app/pictures.h"
#include "app/quillon_ver_info.h"
#include "convert/command.h"
#include "convert/history.h"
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
orvane::Bytes CurrentFolder(Platform& platform, QWidget* parent) {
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
  // Files dropped on the window are run by the kinds their names give.
  setAcceptDrops(true);

  orvane::desktop::SetOuterSize(*this, kOuterSize);
  orvane::desktop::CentreOnScreen(*this);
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

void TForm1::BuildMenu() {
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
  both(nullptr, undoImportAction_, &TForm1::UndoImportClick);
  both(exitButton_, exitAction_, &TForm1::Exit1Click);
}

void TForm1::Attach(TQuillonVerInfo* quillonVerInfo, TForm2* form2) {
  quillonVerInfo_ = quillonVerInfo;
  form2_ = form2;
}

void TForm1::AttachOnFirstUse(std::function<TQuillonVerInfo*()> makeQuillonVerInfo,
                              std::function<TForm2*()> makeForm2) {
  makeQuillonVerInfo_ = std::move(makeQuillonVerInfo);
  makeForm2_ = std::move(makeForm2);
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
  dataFolderLabel_->setToolTip(Shown(settings_.hostFolder));
  FitHostFolder();
}

// A path wider than the window loses its middle, where the folders between the drive and the
// last folders are; the hint shows it whole.
void TForm1::FitHostFolder() {
  // The window's width, which the client area has once laid out.
  const int room = width() - 2 * kLabelLeft;
  const QString path = dataFolderLabel_->toolTip();
  dataFolderLabel_->setText(
      dataFolderLabel_->fontMetrics().elidedText(path, Qt::ElideMiddle, room));
  dataFolderLabel_->adjustSize();
}

void TForm1::RunImport(orvane::InputKind kind) {
  const QStringList chosen = platform_.ChooseFiles(this, Shown(orvane::KindOf(kind).dialogTitle));
  std::vector<orvane::app::FileRun> runs;
  for (const QString& path : chosen) runs.push_back({path, kind});
  RunFiles(runs);
}

// One command's files running on a thread of their own. The thread reads only files and
// settings (a copy: the window's may change meanwhile) and writes only outcomes and error, which
// the window reads once the thread has ended; the counters and the stop flag are shared while
// it runs.
struct TForm1::Run {
  std::vector<orvane::app::FileRun> files;
  orvane::Settings settings;
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> index{0};  // the file being run
  std::atomic<std::size_t> done{0};   // its records done
  std::atomic<std::size_t> total{0};  // of its records (0: not known yet)
  std::vector<orvane::app::FileOutcome> outcomes;
  std::optional<QString> error;  // what escaped the outcomes, if anything did
  std::unique_ptr<CommandProgress> progress;
  QTimer poll;
  std::unique_ptr<QThread> thread;

  void Work() {
    orvane::RunOptions options;
    options.progress = [this](std::size_t recordsDone, std::size_t records) {
      done = recordsDone;
      total = records;
    };
    options.cancelRequested = [this] { return stop.load(); };
    error = orvane::desktop::ErrorOf([&] {
      outcomes = orvane::app::RunFiles(files, settings, options, [this](std::size_t i) {
        total = 0;
        done = 0;
        index = i;
      });
    });
  }
};

TForm1::~TForm1() {
  if (!run_) return;
  run_->stop = true;
  run_->thread->wait();
}

void TForm1::RunFiles(const std::vector<orvane::app::FileRun>& runs) {
  if (runs.empty() || run_) return;
  auto run = std::make_unique<Run>();
  run->files = runs;
  run->settings = settings_;
  // The progress comes first, so that a stop asked for at once is seen by the first file.
  run->progress = platform_.StartProgress(this, [stop = &run->stop] { *stop = true; });
  connect(&run->poll, &QTimer::timeout, this, &TForm1::ShowProgress);
  run->thread.reset(QThread::create([work = run.get()] { work->Work(); }));
  // finished is emitted on the run's thread; the window handles it in its own.
  connect(run->thread.get(), &QThread::finished, this, &TForm1::FinishRun, Qt::QueuedConnection);
  // Nothing below throws, so the window is never left with its commands off and no run.
  run_ = std::move(run);
  SetCommandsEnabled(false);
  setCursor(Qt::BusyCursor);
  run_->poll.start(kProgressInterval);
  run_->thread->start();
}

void TForm1::ShowProgress() {
  if (!run_) return;
  const std::size_t index = run_->index;
  const auto shown = [](std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
  };
  QString label = ShownWith(orvane::msg::Running(), QFileInfo(run_->files[index].path).fileName());
  if (run_->files.size() > 1)
    label += QStringLiteral(" (%1/%2)").arg(index + 1).arg(run_->files.size());
  run_->progress->Update(label, shown(run_->done), shown(run_->total));
}

void TForm1::FinishRun() {
  const std::unique_ptr<Run> run = std::move(run_);
  run->thread->wait();
  run->poll.stop();
  run->progress.reset();
  unsetCursor();
  SetCommandsEnabled(true);
  if (run->error) {
    platform_.ShowMessage(this, *run->error);
  } else {
    const orvane::app::Report report = orvane::app::OutcomeReport(run->outcomes);
    if (report.details.isEmpty()) {
      platform_.ShowMessage(this, report.text);
    } else {
      platform_.ShowDetailedMessage(this, report.text, report.details);
    }
  }
  if (std::exchange(closeWhenDone_, false)) close();
}

void TForm1::SetCommandsEnabled(bool enabled) {
  for (QAction* action :
       {importOddsAction_, importHorsesAction_, importInformationAction_, importResultsAction_,
        importPreRaceAction_, undoImportAction_, chooseDataFolderAction_, itemSettingsAction_})
    action->setEnabled(enabled);
  for (QToolButton* button :
       {importOddsButton_, importHorsesButton_, importInformationButton_, importResultsButton_,
        importPreRaceButton_, chooseDataFolderButton_, itemSettingsButton_})
    button->setEnabled(enabled);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!run_ && !DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::vector<orvane::app::FileRun> runs = DroppedFiles(event->mimeData());
  if (runs.empty()) return;
  event->acceptProposedAction();
  Guarded(platform_, this, [&] { RunFiles(runs); });
}

void TForm1::ZARN1Click() { RunImport(orvane::InputKind::Odds); }
void TForm1::ZARN2Click() { RunImport(orvane::InputKind::Horse); }
void TForm1::ZARN3Click() { RunImport(orvane::InputKind::Information); }
void TForm1::ZARN4Click() { RunImport(orvane::InputKind::Results); }
void TForm1::ZARN5Click() { RunImport(orvane::InputKind::PreRace); }

void TForm1::UndoImportClick() {
  using orvane::UndoReport;
  const UndoReport plan = orvane::PlanUndo(settings_.hostFolder);
  if (plan.outcome == UndoReport::Outcome::NothingToUndo) {
    platform_.ShowMessage(this, Shown(orvane::msg::NothingToUndo()));
    return;
  }
  const bool changed = plan.outcome == UndoReport::Outcome::ChangedSince;
  const QString label = Shown(orvane::ImportLabel(plan.entry));
  const QString question =
      changed ? label + "\n" + ChangedFiles(plan) + "\n" + Shown(orvane::msg::UndoAnyway())
              : ShownWith(orvane::msg::UndoQuestion(), label);
  if (!platform_.Ask(this, question)) return;
  // The files changed since were shown and the user chose to lose those changes; a file changed
  // after that question is not overwritten unasked.
  const UndoReport report = orvane::UndoLastImport(settings_.hostFolder, changed);
  if (report.outcome == UndoReport::Outcome::ChangedSince) {
    platform_.ShowMessage(this, ChangedFiles(report));
  } else if (report.outcome == UndoReport::Outcome::Restored) {
    platform_.ShowMessage(this, ShownWith(orvane::msg::Undone(), label));
  }
}

void TForm1::VORTANDATA1Click() {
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

void TForm1::N5Click() {
  if (!form2_ && makeForm2_) form2_ = makeForm2_();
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
  const QString folder = orvane::desktop::NativePath(startFolder_);
  const QString name = QStringLiteral("Orvane.html");
  // The first start asks the user to read the help first; a help command that does nothing
  // visible would leave them guessing.
  if (!platform_.OpenDocument(folder, name)) {
    platform_.ShowMessage(this, ShownWith(orvane::msg::HelpNotOpened(),
                                          QDir::toNativeSeparators(QDir(folder).filePath(name))));
  }
}

void TForm1::About1Click() {
  if (!quillonVerInfo_ && makeQuillonVerInfo_) quillonVerInfo_ = makeQuillonVerInfo_();
  if (quillonVerInfo_) quillonVerInfo_->exec();
}

void TForm1::Exit1Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  // Files still running are asked to stop; the window closes once they have, after their box.
  if (run_) {
    run_->stop = true;
    closeWhenDone_ = true;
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
