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
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "app/application.h"
#include "app/pictures.h"
#include "app/quillon_ver_info.h"
#include "convert/command.h"
#include "dialog/form2.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

using orvane::app::Guarded;
using orvane::app::Shown;
using orvane::app::ShownWith;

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
                                         QString::fromStdU16String(current.u16string())));
  return orvane::WithTrailingSeparator(".");
}

}  // namespace

TForm1::TForm1(orvane::Settings& settings, Platform& platform, QWidget* parent)
    : QMainWindow(parent), settings_(settings), platform_(platform) {
  setWindowTitle(orvane::app::AppTitle());
  setFont(orvane::app::WindowFont());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  BuildPanel();
  BuildMenu();
  ConnectHandlers();

  resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
  FormCreate();
}

QToolButton* TForm1::MakeSpeedButton(int left, const QIcon& glyph, const QString& hint) {
  auto* button = new QToolButton(Panel1);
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

  Image1 = new QLabel(client);
  Image1->setPixmap(BackgroundPicture());
  Image1->setScaledContents(true);
  client->picture = Image1;

  Panel1 = new QFrame(client);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setAutoFillBackground(true);
  QPalette face = Panel1->palette();
  face.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
  Panel1->setPalette(face);
  client->panel = Panel1;

  SpeedButton1 = MakeSpeedButton(8, OddsGlyph(), QStringLiteral("ZARNオッズデータ読み込み変換"));
  SpeedButton2 = MakeSpeedButton(33, HorseGlyph(), QStringLiteral("ZARN競走馬データ取り込み"));
  SpeedButton8 = MakeSpeedButton(58, InformationGlyph(), QStringLiteral("ZARN情報データ取り込み"));
  SpeedButton9 =
      MakeSpeedButton(83, ResultsGlyph(), QStringLiteral("ZARN成績、直前データ取り込み"));
  SpeedButton10 = MakeSpeedButton(108, PreRaceGlyph(), QStringLiteral("ZARN直前データ取り込み"));
  SpeedButton3 = MakeSpeedButton(141, FolderGlyph(), QStringLiteral("VORTANデータフォルダの設定"));
  SpeedButton4 = MakeSpeedButton(166, ItemsGlyph(), QStringLiteral("データ表示項目の設定"));
  SpeedButton5 = MakeSpeedButton(199, HelpGlyph(), QStringLiteral("ヘルプの表示"));
  SpeedButton7 = MakeSpeedButton(233, ExitGlyph(), QStringLiteral("終了"));

  Label1 = new QLabel(QStringLiteral("現在設定されているVORTANデータフォルダ"), client);
  Label1->move(8, 56);
  Label1->adjustSize();

  VORTANDataFolder = new QLabel(client);
  VORTANDataFolder->move(8, 80);
  QPalette red = VORTANDataFolder->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  VORTANDataFolder->setPalette(red);
}

void TForm1::BuildMenu() {
  MainMenu1 = menuBar();
  FileMenu = MainMenu1->addMenu(QStringLiteral("ファイル"));
  ZARN1 = FileMenu->addAction(QStringLiteral("ZARNオッズデータ読み込み変換"));
  ZARN2 = FileMenu->addAction(QStringLiteral("ZARN競走馬データ取り込み"));
  ZARN3 = FileMenu->addAction(QStringLiteral("ZARN情報データ取り込み"));
  ZARN4 = FileMenu->addAction(QStringLiteral("ZARN成績,前走データ取り込み"));
  ZARN5 = FileMenu->addAction(QStringLiteral("ZARN直前データ取り込み"));
  N1 = FileMenu->addSeparator();
  Exit1 = FileMenu->addAction(QStringLiteral("終了"));

  N4 = MainMenu1->addMenu(QStringLiteral("設定"));
  VORTANDATA1 = N4->addAction(QStringLiteral("VORTANデータフォルダの設定"));
  N5 = N4->addAction(QStringLiteral("データ表示項目の設定"));

  Help1 = MainMenu1->addMenu(QStringLiteral("ヘルプ"));
  N2 = Help1->addAction(QStringLiteral("ヘルプの表示"));
  N3 = Help1->addSeparator();
  About1 = Help1->addAction(QStringLiteral("バージョン情報"));
}

void TForm1::ConnectHandlers() {
  const auto both = [this](QToolButton* button, QAction* item, void (TForm1::*handler)()) {
    if (button) connect(button, &QToolButton::clicked, this, handler);
    if (item) connect(item, &QAction::triggered, this, handler);
  };
  both(SpeedButton1, ZARN1, &TForm1::ZARN1Click);
  both(SpeedButton2, ZARN2, &TForm1::ZARN2Click);
  // The menu items of the information and pre-race imports run the same commands as their
  // buttons: a menu entry that does nothing would only puzzle.
  both(SpeedButton8, ZARN3, &TForm1::ZARN3Click);
  both(SpeedButton9, ZARN4, &TForm1::ZARN4Click);
  both(SpeedButton10, ZARN5, &TForm1::ZARN5Click);
  both(SpeedButton3, VORTANDATA1, &TForm1::VORTANDATA1Click);
  both(SpeedButton4, N5, &TForm1::N5Click);
  both(SpeedButton5, N2, &TForm1::N2Click);
  both(nullptr, About1, &TForm1::About1Click);
  both(SpeedButton7, Exit1, &TForm1::Exit1Click);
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
  VORTANDataFolder->setText(Shown(settings_.hostFolder));
  VORTANDataFolder->adjustSize();
}

void TForm1::RunImport(orvane::InputKind kind) {
  Guarded(platform_, this, [&] {
    const orvane::KindInfo& info = orvane::KindOf(kind);
    const std::optional<QString> chosen = platform_.ChooseFile(this, Shown(info.dialogTitle));
    if (!chosen) return;
    const std::optional<orvane::Bytes> file = orvane::app::PathBytes(*chosen);
    if (!file) {
      platform_.ShowMessage(this, ShownWith(orvane::msg::NoCp932Name(), *chosen));
      return;
    }
    const orvane::CommandResult result = [&] {
      BusyCursor busy;
      return orvane::RunCommand(kind, *file, settings_);
    }();
    platform_.ShowMessage(this, Shown(result.message));
  });
}

void TForm1::ZARN1Click() { RunImport(orvane::InputKind::Odds); }
void TForm1::ZARN2Click() { RunImport(orvane::InputKind::Horse); }
void TForm1::ZARN3Click() { RunImport(orvane::InputKind::Information); }
void TForm1::ZARN4Click() { RunImport(orvane::InputKind::Results); }
void TForm1::ZARN5Click() { RunImport(orvane::InputKind::PreRace); }

void TForm1::VORTANDATA1Click() {
  Guarded(platform_, this, [this] {
    const std::optional<QString> chosen =
        platform_.ChooseFolder(this, QStringLiteral("VORTANデータフォルダの設定"));
    if (!chosen) return;
    // A name with no CP932 form could only be stored garbled, and the imports would then write
    // somewhere else; the folder is refused instead.
    const std::optional<orvane::Bytes> folder = orvane::app::PathBytes(*chosen);
    if (!folder) {
      platform_.ShowMessage(this, ShownWith(orvane::msg::NoCp932Folder(), *chosen));
      return;
    }
    settings_.hostFolder = orvane::WithTrailingSeparator(*folder);
    ShowHostFolder();
  });
}

void TForm1::N5Click() {
  if (!form2_) return;
  Guarded(platform_, this, [this] {
    // The preview timer costs a refresh every millisecond, so it runs only while the dialog is up.
    form2_->Timer1->start();
    struct StopTimer {
      QTimer* timer;
      ~StopTimer() { timer->stop(); }
    } stop{form2_->Timer1};
    form2_->exec();
  });
}

void TForm1::N2Click() {
  platform_.OpenDocument(orvane::app::NativePath(startFolder_), QStringLiteral("Orvane.html"));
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
