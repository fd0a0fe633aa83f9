// The main window and the about box on real widgets, with the desktop replaced by a scripted
// double. Every test runs in a fresh current directory, as the program runs from its folder.
#include "app/main_window.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "app/about_box.h"
#include "convert/changes.h"
#include "convert/import_ledger.h"
#include "desktop/children.h"
#include "desktop/desktop.h"
#include "desktop/scripted_platform.h"
#include "desktop/window_frame.h"
#include "dialog/item_settings_dialog.h"
#include "settings/catalogue.h"
#include "settings/settings.h"
#include "text/cp932.h"
#include "text/lines.h"
#include "text/messages.h"

namespace {

using orvane::Bytes;
using orvane::InputKind;
using orvane::desktop::Shown;

// One start of the program: the three windows, created in the order the program creates them.
struct Session {
  ScriptedPlatform platform;
  orvane::Settings settings;
  MainWindow mainWindow{settings, platform};
  AboutBox about{&mainWindow};
  ItemSettingsDialog itemSettings{settings, platform, &mainWindow};

  Session() { mainWindow.Attach(&about, &itemSettings); }
};

// The current folder as the program shows and holds it: with the system's own separators.
QString Here() { return QDir::toNativeSeparators(QDir::currentPath()); }
QString HereWithSeparator() { return Here() + QDir::separator(); }
// A file below the current folder, as the program names it.
QString Native(const QString& relative) {
  return HereWithSeparator() + QDir::toNativeSeparators(relative);
}
Bytes HereBytes() { return HereWithSeparator().toStdString(); }
Bytes IniHere() { return orvane::IniPath(HereBytes()); }

void WriteFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(data);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The lines of a settings file of this version with the given data folder.
orvane::Lines SettingsFileLines(const Bytes& hostFolder) {
  orvane::Settings settings;
  orvane::SetDefaultSettings(settings, hostFolder);
  return orvane::SettingsLines(settings);
}

// The commands and what they are started from: a tool button or a menu item of the window.
struct CommandCase {
  const char* name;
  InputKind kind;
  std::function<void(MainWindow&)> start;
  QString fixture;  // a file of the kind, one record of meeting 059931 (race 05993112)
};

const std::vector<CommandCase>& CommandCases() {
  static const std::vector<CommandCase> cases = {
      {"importOddsButton", InputKind::Odds,
       [](MainWindow& f) { Child<QToolButton>(f, "importOddsButton")->click(); }, "OZ993112.txt"},
      {"importOddsAction", InputKind::Odds,
       [](MainWindow& f) { Child<QAction>(f, "importOddsAction")->trigger(); }, "OZ993112.txt"},
      {"importHorsesButton", InputKind::Horse,
       [](MainWindow& f) { Child<QToolButton>(f, "importHorsesButton")->click(); }, "KYA99312.txt"},
      {"importHorsesAction", InputKind::Horse,
       [](MainWindow& f) { Child<QAction>(f, "importHorsesAction")->trigger(); }, "KYB99312.txt"},
      {"importInformationButton", InputKind::Information,
       [](MainWindow& f) { Child<QToolButton>(f, "importInformationButton")->click(); },
       "JO993112.txt"},
      {"importInformationAction", InputKind::Information,
       [](MainWindow& f) { Child<QAction>(f, "importInformationAction")->trigger(); },
       "JO993112.txt"},
      {"importResultsButton", InputKind::Results,
       [](MainWindow& f) { Child<QToolButton>(f, "importResultsButton")->click(); },
       "SEA99312.txt"},
      {"importResultsAction", InputKind::Results,
       [](MainWindow& f) { Child<QAction>(f, "importResultsAction")->trigger(); }, "ZEA99312.txt"},
      {"importPreRaceButton", InputKind::PreRace,
       [](MainWindow& f) { Child<QToolButton>(f, "importPreRaceButton")->click(); },
       "TY993112.txt"},
      {"importPreRaceAction", InputKind::PreRace,
       [](MainWindow& f) { Child<QAction>(f, "importPreRaceAction")->trigger(); }, "TY993112.txt"},
  };
  return cases;
}

// One record of race 05993112 (meeting 059931), horse 1: for the odds a race of one runner, for
// the comment imports a horse whose every field holds the code 1.
QByteArray Record(InputKind kind) {
  if (kind == InputKind::Odds) return "0599311201\r\n";
  return "0599311201" + QByteArray(600, '1') + "\r\n";
}

// A horse data record of race 05993112, horse 1, every field filled with the digit: its IDM
// (columns 55-59) reads five of them.
QByteArray HorseRecord(char digit) { return "0599311201" + QByteArray(600, digit) + "\r\n"; }

// Drags the files over the window and drops them, as the desktop does; a path with a scheme is
// given as that URL instead of as a local file.
void Drop(MainWindow& form, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths)
    urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(10, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &drop);
}

// Waits until the files a command started have run and their box has been shown.
void Settle(const MainWindow& form) { QTRY_VERIFY_WITH_TIMEOUT(!form.Running(), 30000); }

// Runs check while the next modal window is up, then closes that window.
void WhileModal(std::function<void(QWidget*)> check) {
  QTimer::singleShot(0, [check] {
    QWidget* modal = QApplication::activeModalWidget();
    check(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
  });
}

// A stand-in for the import command that goes through the phases of a run one step at a time,
// each when the test lets it: the records, saving a file, then (unless a stop was asked for by
// then) the renames and the end. It returns what it was told to, and whether a stop was asked
// when it last looked.
struct PhasedCommand {
  struct State {
    std::atomic<int> allowed{0};  // the steps the test has let it take
    std::atomic<bool> stopAsked{false};
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  void Allow(int step) const { state->allowed = step; }

  orvane::app::Command Command() const {
    return [state = state](InputKind, const Bytes& chosen, const orvane::Settings&,
                           const orvane::RunOptions& options) -> orvane::CommandResult {
      const auto step = [&](int n) {
        for (int waited = 0; state->allowed < n && waited < 20000; ++waited)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      };
      step(1);
      options.progress(5, 10);
      step(2);
      options.phaseChanged(orvane::RunPhase::Saving, orvane::NamePart(chosen) + ".DAT");
      step(3);
      state->stopAsked = options.cancelRequested();
      if (state->stopAsked) return {orvane::CommandOutcome::Cancelled, "nothing written", {}};
      options.phaseChanged(orvane::RunPhase::Replacing, {});
      step(4);
      state->stopAsked = options.cancelRequested();
      return {orvane::CommandOutcome::Completed, orvane::msg::Completed(), {}};
    };
  }
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    previous_ = QDir::currentPath();
    // A short name, so that the folder's path fits the window's label whole also in Windows'
    // longer temporary folder (C:\users\NAME\AppData\Local\Temp\, under Wine C:\users\NAME\Temp\).
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/f-XXXXXX"));
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
  }
  void cleanup() {
    QDir::setCurrent(previous_);
    dir_.reset();
  }

  void firstStartShowsGreetingAndDefaults() {
    Session s;
    QCOMPARE(s.platform.TakeMessages(), QStringList{Shown(orvane::msg::FirstStart())});
    QCOMPARE(s.mainWindow.StartFolder(), HereBytes());
    QCOMPARE(s.settings.hostFolder, HereBytes());
    QCOMPARE(Child<QLabel>(s.mainWindow, "dataFolderLabel")->text(), HereWithSeparator());
    for (const auto& layout : s.settings.layouts) {
      QVERIFY(!layout.enabled);
      QCOMPARE(layout.frontPos, 0);
    }
    QVERIFY(!QFile::exists("Orvane.ini"));
  }

  // "@" stands for the start folder, which a data function does not know yet.
  void startFromSettingsFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("hostFolder");
    QTest::addColumn<QString>("label");

    const orvane::Lines good = SettingsFileLines("/vortan/");
    QTest::newRow("this version") << QByteArray::fromStdString(orvane::JoinLines(good))
                                  << QStringList{} << QByteArray("/vortan/") << "/vortan/";

    orvane::Lines other = good;
    other[0] = "0.31" + other[0].substr(4);
    QTest::newRow("other version")
        << QByteArray::fromStdString(orvane::JoinLines(other))
        << QStringList{Shown(orvane::msg::VersionMismatch())} << QByteArray("@") << "@";

    // A short file stops the load at its first missing line; the label stays empty.
    const orvane::Lines shortFile(good.begin(), good.begin() + 30);
    QTest::newRow("short file") << QByteArray::fromStdString(orvane::JoinLines(shortFile))
                                << QStringList{Shown(orvane::msg::Format(
                                       orvane::msg::ListIndexOutOfBounds(), "30"))}
                                << QByteArray("/vortan/") << QString();
  }
  void startFromSettingsFile() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, hostFolder);
    QFETCH(QString, label);
    if (hostFolder == "@") hostFolder = QByteArray::fromStdString(HereBytes());
    if (label == "@") label = HereWithSeparator();
    WriteFile("Orvane.ini", file);
    Session s;
    QTEST(s.platform.TakeMessages(), "messages");
    QCOMPARE(QByteArray::fromStdString(s.settings.hostFolder), hostFolder);
    QCOMPARE(Child<QLabel>(s.mainWindow, "dataFolderLabel")->text(), label);
  }

  // A settings file that cannot be read: its error, then the defaults, so that the commands have
  // a data folder and code tables, and closing writes a whole file once nothing is in the way.
  void unreadableSettingsFileStartsFromDefaults() {
    QVERIFY(QDir().mkdir("Orvane.ini"));
    Session s;
    QCOMPARE(s.platform.TakeMessages(),
             QStringList{Shown(orvane::msg::Format(orvane::msg::CannotOpen(), IniHere()))});
    QCOMPARE(orvane::SettingsLines(s.settings), SettingsFileLines(HereBytes()));
    QVERIFY(QDir().rmdir("Orvane.ini"));
    s.mainWindow.show();
    QVERIFY(s.mainWindow.close());
    QCOMPARE(ReadFile("Orvane.ini").toStdString(),
             orvane::JoinLines(SettingsFileLines(HereBytes())));
  }

  void startFolderWithoutCp932NameIsUsedRelatively() {
    QVERIFY(QDir().mkdir("café"));
    QVERIFY(QDir::setCurrent("café"));
    Session s;
    const QStringList messages = s.platform.TakeMessages();
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages[0].contains(Here()));
    QCOMPARE(messages[1], Shown(orvane::msg::FirstStart()));
    QCOMPARE(s.mainWindow.StartFolder(), Bytes(".") + orvane::kPathSeparator);
    // The message names the folder as the window shows it.
    QVERIFY(messages[0].contains("「" + Shown(s.mainWindow.StartFolder()) + "」"));
    s.mainWindow.show();
    QVERIFY(s.mainWindow.close());
    QCOMPARE(ReadFile("Orvane.ini").count("\r\n"), orvane::kSettingsLineCount);
  }

  void windowLayout() {
    Session s;
    // 276 x 170 is the outer size, frame and menu bar included: before the window is shown with
    // the nominal frame, then with the one the user sees.
    QCOMPARE(s.mainWindow.size().grownBy(orvane::desktop::NominalFrame()), QSize(276, 170));
    s.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.mainWindow));
    QCOMPARE(s.mainWindow.size().grownBy(orvane::desktop::VisibleFrame(s.mainWindow)),
             QSize(276, 170));
    QCOMPARE(s.mainWindow.windowTitle(), QString("Orvane for ZARNer"));
    const QSize client = s.mainWindow.centralWidget()->size();
    QCOMPARE(client.width(), s.mainWindow.width());
    QCOMPARE(client.height(), s.mainWindow.height() - s.mainWindow.menuBar()->height());
    QCOMPARE(Child<QFrame>(s.mainWindow, "toolPanel")->geometry(), QRect(0, 0, client.width(), 33));
    QCOMPARE(Child<QLabel>(s.mainWindow, "backgroundPicture")->geometry(),
             QRect(0, 33, client.width(), client.height() - 33));
    QCOMPARE(Child<QLabel>(s.mainWindow, "dataFolderCaption")->pos(), QPoint(8, 56));
    QCOMPARE(Child<QLabel>(s.mainWindow, "dataFolderLabel")->pos(), QPoint(8, 80));
    QCOMPARE(Child<QLabel>(s.mainWindow, "dataFolderLabel")->palette().color(QPalette::WindowText),
             QColor(Qt::red));
    const QString family = QFontInfo(s.mainWindow.font()).family();
    QVERIFY2(family == "ＭＳ Ｐゴシック" || family == "IPAPGothic", qPrintable(family));
    QCOMPARE(s.mainWindow.font().pixelSize(), 12);

    const struct {
      QToolButton* button;
      int left;
      const char* hint;
    } buttons[] = {
        {Child<QToolButton>(s.mainWindow, "importOddsButton"), 8, "ZARNオッズデータ読み込み変換"},
        {Child<QToolButton>(s.mainWindow, "importHorsesButton"), 33, "ZARN競走馬データ取り込み"},
        {Child<QToolButton>(s.mainWindow, "importInformationButton"), 58, "ZARN情報データ取り込み"},
        {Child<QToolButton>(s.mainWindow, "importResultsButton"), 83,
         "ZARN成績、直前データ取り込み"},
        {Child<QToolButton>(s.mainWindow, "importPreRaceButton"), 108, "ZARN直前データ取り込み"},
        {Child<QToolButton>(s.mainWindow, "chooseDataFolderButton"), 141,
         "VORTANデータフォルダの設定"},
        {Child<QToolButton>(s.mainWindow, "itemSettingsButton"), 166, "データ表示項目の設定"},
        {Child<QToolButton>(s.mainWindow, "helpButton"), 199, "ヘルプの表示"},
        {Child<QToolButton>(s.mainWindow, "exitButton"), 233, "終了"},
    };
    for (const auto& b : buttons) {
      QCOMPARE(b.button->parentWidget(), Child<QFrame>(s.mainWindow, "toolPanel"));
      QCOMPARE(b.button->geometry(), QRect(b.left, 4, 25, 25));
      QCOMPARE(b.button->toolTip(), QString::fromUtf8(b.hint));
      QVERIFY(!b.button->icon().pixmap(16, 16).isNull());
    }

    QStringList menus;
    for (QAction* top : s.mainWindow.menuBar()->actions()) {
      menus << top->text();
      for (QAction* item : top->menu()->actions())
        menus << (item->isSeparator() ? "-" : "  " + item->text());
    }
    QCOMPARE(menus,
             (QStringList{"ファイル", "  ZARNオッズデータ読み込み変換",
                          "  ZARN競走馬データ取り込み", "  ZARN情報データ取り込み",
                          "  ZARN成績,前走データ取り込み", "  ZARN直前データ取り込み", "-",
                          "  元に戻す", "  ダウンロードフォルダを見張って取り込む", "-", "  終了",
                          "設定", "  VORTANデータフォルダの設定", "  データ表示項目の設定",
                          "ヘルプ", "  ヘルプの表示", "-", "  バージョン情報"}));
  }

  // Alt, pressed and released alone, and F10 reach the menus from the keyboard, whose captions
  // stay as they are (no access keys are added to them).
  // A screen reader finds a name and a description for every control of the window and the
  // settings dialog: the tool buttons their captions, the dialog's row fields the item's label
  // and what the field is.
  void everyControlHasAnAccessibleNameAndDescription() {
    Session s;
    s.mainWindow.show();
    s.itemSettings.show();
    int controls = 0;
    for (QWidget* window : std::initializer_list<QWidget*>{&s.mainWindow, &s.itemSettings}) {
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) ||
            (qobject_cast<QLineEdit*>(widget) &&
             !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) &&
             !qobject_cast<QComboBox*>(widget->parentWidget())) ||
            widget->objectName().startsWith("exampleLabel") ||
            widget->objectName() == "previewLabel" || widget->objectName() == "dataFolderLabel";
        if (!control || widget->objectName().startsWith("qt_")) continue;
        ++controls;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(),
                 qPrintable(widget->objectName()));
        if (auto* button = qobject_cast<QToolButton*>(widget)) QCOMPARE(name, button->toolTip());
      }
    }
    QVERIFY(controls > 9 + 6 * orvane::kItemCount);
    QCOMPARE(
        QAccessible::queryAccessibleInterface(s.itemSettings.findChild<QWidget*>("frontTextEdit0"))
            ->text(QAccessible::Name),
        Shown(orvane::msg::Format(orvane::msg::FrontTextName(), orvane::CatalogueItem(0).label)));
  }

  void keyboardReachesTheMenuBar() {
    if (QSysInfo::productType() == QLatin1String("windows"))
      QSKIP("the Windows style draws the keyboard's menu in colours of its own; checked on Linux");
    Session s;
    s.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&s.mainWindow));
    QMenuBar* bar = s.mainWindow.menuBar();
    QMenu* fileMenu = Child<QMenu>(s.mainWindow, "fileMenu");
    QMenu* settingsMenu = Child<QMenu>(s.mainWindow, "settingsMenu");

    // The menu the keyboard is on is drawn highlighted, as an open one is.
    const auto highlighted = [bar](QMenu* menu) {
      const QPoint inside = bar->actionGeometry(menu->menuAction()).topLeft() + QPoint(2, 2);
      return bar->grab().toImage().pixelColor(inside) == bar->palette().color(QPalette::Highlight);
    };
    QVERIFY(!highlighted(fileMenu));
    QTest::keyPress(&s.mainWindow, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&s.mainWindow, Qt::Key_Alt);
    QCOMPARE(bar->activeAction(), fileMenu->menuAction());
    QVERIFY(bar->hasFocus());
    QVERIFY(highlighted(fileMenu));
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->activeAction(), settingsMenu->menuAction());
    QTest::keyClick(bar, Qt::Key_Down);
    QTRY_VERIFY(settingsMenu->isVisible());
    QTest::keyClick(settingsMenu, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!settingsMenu->isVisible());
    QCOMPARE(bar->activeAction(), nullptr);

    QTest::keyClick(&s.mainWindow, Qt::Key_F10);
    QTRY_VERIFY(fileMenu->isVisible());
    QCOMPARE(bar->activeAction(), fileMenu->menuAction());
    QTest::keyClick(fileMenu, Qt::Key_Escape);
    QTRY_VERIFY(!fileMenu->isVisible());

    QStringList captions;
    for (QAction* top : bar->actions()) captions << top->text();
    QCOMPARE(captions, (QStringList{"ファイル", "設定", "ヘルプ"}));
  }

  void commands_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(CommandCases().size()); ++i)
      QTest::newRow(CommandCases()[std::size_t(i)].name) << i;
  }
  void commands() {
    QFETCH(int, index);
    const CommandCase& c = CommandCases()[std::size_t(index)];
    const orvane::KindInfo& kind = orvane::KindOf(c.kind);
    Session s;
    s.platform.TakeMessages();
    QVERIFY(QDir().mkdir("MDATA"));
    QVERIFY(QDir().mkdir("HDATA"));

    // Cancelled: nothing shown, nothing written.
    s.platform.CancelFile();
    c.start(s.mainWindow);
    Settle(s.mainWindow);
    QCOMPARE(s.platform.fileTitles, QStringList{Shown(kind.dialogTitle)});
    QCOMPARE(s.platform.TakeMessages(), QStringList{});

    // A file of another kind is refused by its name.
    WriteFile("XX993112.txt", "0599311201\r\n");
    s.platform.AnswerFile(Here() + "/XX993112.txt");
    c.start(s.mainWindow);
    Settle(s.mainWindow);
    QCOMPARE(s.platform.TakeMessages(), QStringList{Shown(*kind.refusal)});

    // A file of the right kind that is not there: the error's own text, and the window goes on.
    const QString missing = HereWithSeparator() + c.fixture.left(3) + "MISSING.txt";
    s.platform.AnswerFile(missing);
    c.start(s.mainWindow);
    Settle(s.mainWindow);
    QCOMPARE(
        s.platform.TakeMessages(),
        QStringList{Shown(orvane::msg::Format(orvane::msg::CannotOpen(), missing.toStdString()))});

    // A name that no CP932 text can carry.
    s.platform.AnswerFile(HereWithSeparator() + c.fixture.left(3) + "é.txt");
    c.start(s.mainWindow);
    Settle(s.mainWindow);
    const QStringList refused = s.platform.TakeMessages();
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused[0].contains("é.txt"));

    // The window's settings are what the import reads: the first item of the kind is switched on.
    const std::map<InputKind, int> firstItem = {{InputKind::Odds, 0},
                                                {InputKind::Horse, 0},
                                                {InputKind::Information, 32},
                                                {InputKind::Results, 38},
                                                {InputKind::PreRace, 63}};
    orvane::ItemLayout& layout =
        s.settings.Layout(firstItem.at(c.kind), orvane::CommentKind::Prediction);
    layout.enabled = true;
    WriteFile(c.fixture, Record(c.kind));
    s.platform.AnswerFile(HereWithSeparator() + c.fixture);
    c.start(s.mainWindow);
    Settle(s.mainWindow);
    QCOMPARE(s.platform.TakeMessages(), QStringList{Shown(orvane::msg::Completed())});
    QVERIFY2(QFile::exists(c.fixture), "a text file chosen directly stays where it was");
    // The completion box offers what the run did to each file it wrote as its details.
    const QString figures = QStringLiteral(": 変更 0頭、追加 %1頭、そのまま 0行");
    if (c.kind == InputKind::Odds) {
      QCOMPARE(s.platform.details, QStringList{Native("HDATA/OD993112.CSV") + figures.arg(1)});
      QVERIFY(ReadFile("HDATA/OD993112.CSV").startsWith("0599311201,"));
    } else {
      QCOMPARE(s.platform.details, QStringList{Native("MDATA/MD993東.DAT") + figures.arg(1) + "\n" +
                                               Native("MDATA/MS993東.DAT") + figures.arg(0)});
      QVERIFY(ReadFile("MDATA/MD993東.DAT")
                  .startsWith("05993112010" + QByteArray::fromStdString(layout.frontText)));
      QVERIFY(QFile::exists("MDATA/MS993東.DAT"));
    }
    QCOMPARE(s.platform.fileTitles.size(), 5);
    QCOMPARE(s.platform.PendingAnswers(), std::size_t(0));
  }

  // Several files from one dialog, or dropped: each runs as its own run, in order, and one box
  // at the end names each file with its outcome; a single file gets the box it always had. In
  // "lines", a file's name stands for "name: its message" and a bare message for the whole box.
  void severalFiles_data() {
    QTest::addColumn<QString>("command");  // the tool button, or empty for a drop
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("idm");  // what the horse's prediction comment ends up with
    QTest::addColumn<int>("written");     // lines of details: one per file written, all runs

    const QString done = Shown(orvane::msg::Completed());
    const QString missing = Shown(orvane::msg::CannotOpen());  // "%s": the file's full path
    const QString notZarn = Shown(orvane::msg::NotZarnData());
    const auto line = [](const QString& name, const QString& message) {
      return name + ": " + message;
    };
    const QString missingPath = "@/KYA99399.txt";
    const QString missingText = QString(missing).replace("%s", missingPath);

    QTest::newRow("dialog: in the order chosen")
        << "importHorsesButton" << QStringList{"KYB99312.txt", "KYA99312.txt"}
        << QStringList{line("KYB99312.txt", done) + "\n" + line("KYA99312.txt", done)}
        << QByteArray("IDM:11111") << 4;
    QTest::newRow("dialog: a failure and a refusal in the middle")
        << "importHorsesButton"
        << QStringList{"KYA99312.txt", "KYA99399.txt", "JO993112.txt", "KYB99312.txt"}
        << QStringList{QStringList{line("KYA99312.txt", done), line("KYA99399.txt", missingText),
                                   line("JO993112.txt", Shown(orvane::msg::NotHorseData())),
                                   line("KYB99312.txt", done)}
                           .join("\n")}
        << QByteArray("IDM:22222") << 4;
    QTest::newRow("dialog: one file") << "importHorsesButton" << QStringList{"KYB99312.txt"}
                                      << QStringList{done} << QByteArray("IDM:22222") << 2;
    QTest::newRow("drop: kinds mixed, an unknown file and a failure in the middle")
        << QString()
        << QStringList{"OZ993112.txt", "README.txt", "KYA99399.txt", "JO993112.txt", "KYB99312.txt"}
        << QStringList{QStringList{line("OZ993112.txt", done), line("README.txt", notZarn),
                                   line("KYA99399.txt", missingText), line("JO993112.txt", done),
                                   line("KYB99312.txt", done)}
                           .join("\n")}
        << QByteArray("IDM:22222") << 5;
    QTest::newRow("drop: one file") << QString() << QStringList{"KYA99312.txt"} << QStringList{done}
                                    << QByteArray("IDM:11111") << 2;
    QTest::newRow("drop: one unknown file")
        << QString() << QStringList{"README.txt"} << QStringList{notZarn} << QByteArray() << 0;
    QTest::newRow("drop: nothing local")
        << QString() << QStringList{"https://example.com/KYA99312.txt"} << QStringList{}
        << QByteArray() << 0;
  }
  void severalFiles() {
    QFETCH(QString, command);
    QFETCH(QStringList, files);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, idm);
    QFETCH(int, written);
    Session s;
    s.platform.TakeMessages();
    QVERIFY(QDir().mkdir("MDATA"));
    QVERIFY(QDir().mkdir("HDATA"));
    s.settings.Layout(0, orvane::CommentKind::Prediction).enabled = true;
    WriteFile("KYA99312.txt", HorseRecord('1'));
    WriteFile("KYB99312.txt", HorseRecord('2'));
    WriteFile("JO993112.txt", Record(InputKind::Information));
    WriteFile("OZ993112.txt", Record(InputKind::Odds));
    WriteFile("README.txt", "not a ZARN file\r\n");

    QStringList paths;
    for (const QString& file : files) paths << (file.contains("://") ? file : Native(file));
    if (command.isEmpty()) {
      Drop(s.mainWindow, paths);
    } else {
      s.platform.AnswerFiles(paths);
      Child<QToolButton>(s.mainWindow, command)->click();
    }
    Settle(s.mainWindow);
    for (QString& box : boxes) box.replace("@/", HereWithSeparator()).replace("@", Here());
    QCOMPARE(s.platform.TakeMessages(), boxes);
    const QByteArray comment = ReadFile("MDATA/MD993東.DAT").mid(11, 9);
    QCOMPARE(comment, idm);
    const QString details = s.platform.details.join("\n");
    QCOMPARE(details.isEmpty() ? 0 : int(details.count("\n")) + 1, written);
    // Two runs may write the same file: with several, each line names the file it comes from.
    if (files.size() > 1) {
      for (const QString& detail : details.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(std::ranges::any_of(files,
                                     [&](const QString& f) { return detail.startsWith(f + ": "); }),
                 qPrintable(detail));
    }
    QCOMPARE(QFile::exists("HDATA/OD993112.CSV"), files.contains("OZ993112.txt"));
    QCOMPARE(s.platform.PendingAnswers(), std::size_t(0));
  }

  // The progress follows a run through its phases and files. キャンセル is taken until the renames:
  // the dialog stays, says that the run is stopping and follows it to its end, and the box is the
  // command's. From the renames on the button is off under 保存中 and the run finishes. Closing
  // the window asks for the stop and shows it at once.
  void progressFollowsThePhasesAndTheStop_data() {
    QTest::addColumn<int>("stopAfter");  // the step after which キャンセル is pressed; 0: never
    QTest::addColumn<bool>("byClosing");
    QTest::addColumn<QString>("box");
    const QString done = Shown(orvane::msg::Completed());
    QTest::newRow("no stop") << 0 << false << done;
    QTest::newRow("stop before the first record") << 1 << false << "nothing written";
    QTest::newRow("stop while importing") << 2 << false << "nothing written";
    QTest::newRow("stop while saving") << 3 << false << "nothing written";
    QTest::newRow("stop once replacing") << 4 << false << done;
    QTest::newRow("window closed while saving") << 3 << true << "nothing written";
    QTest::newRow("window closed once replacing") << 4 << true << done;
  }
  void progressFollowsThePhasesAndTheStop() {
    QFETCH(int, stopAfter);
    QFETCH(bool, byClosing);
    QFETCH(QString, box);
    Session s;
    s.platform.TakeMessages();
    s.mainWindow.show();
    PhasedCommand command;
    s.mainWindow.SetCommand(command.Command());
    s.platform.AnswerFiles({Native("KYA99312.txt"), Native("KYB99312.txt")});
    Child<QToolButton>(s.mainWindow, "importHorsesButton")->click();

    const QString importing = Shown(orvane::msg::ProgressImporting()).remove("%s");
    const QString saving = Shown(orvane::msg::ProgressSaving()).remove("%s");
    // The states each step leads to: label, done, total, cancellable.
    const orvane::desktop::ProgressState steps[] = {
        {importing + "KYA99312.txt (1/2)", 0, 0, false, true},
        {importing + "KYA99312.txt (1/2)", 5, 10, false, true},
        {saving + "KYA99312.txt.DAT (1/2)", 5, 10, false, true},
        {saving + "KYA99312.txt.DAT (1/2)", 5, 10, false, false},
    };
    for (int step = 0; step < 4; ++step) {
      orvane::desktop::ProgressState expected = steps[step];
      expected.stopping = stopAfter > 0 && step >= stopAfter;
      QTRY_COMPARE(s.platform.progress.back(), expected);
      if (step + 1 == stopAfter) {
        if (byClosing) {
          QVERIFY(!s.mainWindow.close());
        } else {
          s.platform.PressCancel();
        }
        if (byClosing) QVERIFY(s.platform.progress.back().stopping);  // at once
        orvane::desktop::ProgressState stopping = steps[step];
        stopping.stopping = true;
        QTRY_COMPARE(s.platform.progress.back(), stopping);
        if (stopAfter < 4) break;  // the run stops at its next look
      }
      command.Allow(step + 1);
    }
    command.Allow(4);
    Settle(s.mainWindow);
    const QString stopped = Shown(orvane::msg::NotRunAfterCancel());
    const QString second = stopAfter > 0 ? stopped : box;
    QCOMPARE(s.platform.TakeMessages(),
             QStringList{"KYA99312.txt: " + box + "\nKYB99312.txt: " + second});
    QCOMPARE(s.mainWindow.isVisible(), !byClosing);
  }

  // An error in a record: the box keeps the error's own text and says in which file and line
  // the run stopped, that the files written before it are in the details (counted), and that
  // 元に戻す takes them back; with several files the same under the file's line.
  void errorInARecordSaysWhatWasWritten_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("written");
    const QStringList stopped{"'' は数値ではありません", "KYA99312.txt の 3 行目で止まりました。",
                              Shown(orvane::msg::WrittenBeforeError()),
                              Shown(orvane::msg::UndoAfterError())};
    QTest::newRow("one file") << QStringList{"KYA99312.txt"} << stopped.join("\n") << 4;
    QTest::newRow("after another file") << QStringList{"KYB99312.txt", "KYA99312.txt"}
                                        << "KYB99312.txt: " + Shown(orvane::msg::Completed()) +
                                               "\nKYA99312.txt: " + stopped.join("\n  ")
                                        << 6;
  }
  void errorInARecordSaysWhatWasWritten() {
    QFETCH(QStringList, files);
    QFETCH(QString, box);
    QFETCH(int, written);
    Session s;
    s.platform.TakeMessages();
    QVERIFY(QDir().mkdir("MDATA"));
    s.settings.Layout(0, orvane::CommentKind::Prediction).enabled = true;
    WriteFile("KYA99312.txt",
              HorseRecord('1') + "06" + HorseRecord('2').mid(2) + "\r\n" + HorseRecord('3'));
    WriteFile("KYB99312.txt", "07" + HorseRecord('4').mid(2));
    QStringList paths;
    for (const QString& file : files) paths << Native(file);
    s.platform.AnswerFiles(paths);
    Child<QToolButton>(s.mainWindow, "importHorsesButton")->click();
    Settle(s.mainWindow);

    QCOMPARE(s.platform.TakeMessages(), QStringList{box});
    const QStringList details = s.platform.details.join("\n").split("\n");
    QCOMPARE(details.size(), written);
    const QString prefix = files.size() > 1 ? "KYA99312.txt: " : "";
    const Bytes secondMeeting = *orvane::desktop::PathBytes(Native("MDATA/MD993中.DAT"));
    QVERIFY2(details.contains(prefix + Shown(orvane::ChangeLine({secondMeeting, 0, 1, 0}))),
             qPrintable(details.join("\n")));
    QVERIFY(QFile::exists("MDATA/MD993中.DAT"));

    s.platform.AnswerQuestion(true);
    Child<QAction>(s.mainWindow, "undoImportAction")->trigger();
    Settle(s.mainWindow);
    QVERIFY(!QFile::exists("MDATA/MD993中.DAT"));
    QVERIFY(!QFile::exists("MDATA/MD993東.DAT"));
  }

  // The files run off the window's thread with the commands disabled; a stop asked for in the
  // progress dialog ends the import when its first meeting is left: that meeting is written, the
  // next is not, files after it are not run, and the box says so.
  void cancelledImportKeepsTheSavedMeetings_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("box");
    const QString cancelled = Shown(orvane::msg::Cancelled());
    QTest::newRow("one file") << QStringList{"KYA99312.txt"} << cancelled;
    QTest::newRow("the files after it")
        << QStringList{"KYA99312.txt", "KYB99312.txt"}
        << "KYA99312.txt: " + cancelled +
               "\nKYB99312.txt: " + Shown(orvane::msg::NotRunAfterCancel());
  }
  void cancelledImportKeepsTheSavedMeetings() {
    QFETCH(QStringList, files);
    QFETCH(QString, box);
    Session s;
    s.platform.TakeMessages();
    QVERIFY(QDir().mkdir("MDATA"));
    s.settings.Layout(0, orvane::CommentKind::Prediction).enabled = true;
    const QByteArray twoMeetings = HorseRecord('1') + "06" + HorseRecord('2').mid(2);
    WriteFile("KYA99312.txt", twoMeetings);
    WriteFile("KYB99312.txt", twoMeetings);
    QStringList paths;
    for (const QString& file : files) paths << Here() + "/" + file;

    s.platform.CancelProgress();
    s.platform.AnswerFiles(paths);
    Child<QToolButton>(s.mainWindow, "importHorsesButton")->click();
    QVERIFY(s.mainWindow.Running());
    for (const char* name :
         {"importHorsesButton", "importOddsButton", "chooseDataFolderButton", "itemSettingsButton"})
      QVERIFY2(!Child<QToolButton>(s.mainWindow, name)->isEnabled(), name);
    QVERIFY(!Child<QAction>(s.mainWindow, "importHorsesAction")->isEnabled());
    QVERIFY(!Child<QAction>(s.mainWindow, "undoImportAction")->isEnabled());
    QVERIFY(Child<QAction>(s.mainWindow, "helpAction")->isEnabled());
    Settle(s.mainWindow);

    QCOMPARE(s.platform.progressStarts, 1);
    QCOMPARE(s.platform.TakeMessages(), QStringList{box});
    QCOMPARE(s.platform.details.join("\n").count("\n"), 1);  // the two files of the meeting
    QCOMPARE(ReadFile("MDATA/MD993東.DAT").mid(11, 9), QByteArray("IDM:11111"));
    QVERIFY(QFile::exists("MDATA/MS993東.DAT"));
    QVERIFY(!QFile::exists("MDATA/MD993中.DAT"));
    QVERIFY(Child<QToolButton>(s.mainWindow, "importHorsesButton")->isEnabled());
    QVERIFY(Child<QAction>(s.mainWindow, "itemSettingsAction")->isEnabled());
  }

  // Closing the window while files run stops them; it closes, saving the settings, once they
  // have stopped and their box has been shown.
  void closingWhileFilesRun() {
    Session s;
    s.platform.TakeMessages();
    QVERIFY(QDir().mkdir("MDATA"));
    WriteFile("KYA99312.txt", HorseRecord('1') + "06" + HorseRecord('2').mid(2));
    s.mainWindow.show();
    s.platform.AnswerFile(Here() + "/KYA99312.txt");
    Child<QToolButton>(s.mainWindow, "importHorsesButton")->click();
    QVERIFY(!s.mainWindow.close());
    QVERIFY(s.mainWindow.isVisible());
    Settle(s.mainWindow);
    QCOMPARE(s.platform.TakeMessages().size(), 1);
    QVERIFY(!s.mainWindow.isVisible());
    QCOMPARE(ReadFile("Orvane.ini").count("\r\n"), orvane::kSettingsLineCount);
    QVERIFY(QFile::exists("MDATA/MD993東.DAT"));
  }

  // The samples, imported through the window in the order orvane-cli auto takes them, leave the
  // VORTAN data folder exactly as that run does.
  void samplesThroughTheWindow() {
    const QDir samples(ORVANE_SOURCE_DIR "/samples");
    const QDir expected(ORVANE_SOURCE_DIR "/tests/cli/sample-run/all");
    for (const char* sub : {"VORTAN/MDATA", "VORTAN/HDATA", "samples"}) QVERIFY(QDir().mkpath(sub));
    for (const QString& name : samples.entryList(QDir::Files))
      QVERIFY(QFile::copy(samples.filePath(name), "samples/" + name));
    orvane::Lines ini = orvane::ReadLines("samples/Orvane.ini");
    ini.at(1) = HereBytes() + "VORTAN/";
    orvane::WriteLines("Orvane.ini", ini);

    Session s;
    QCOMPARE(s.platform.TakeMessages(), QStringList{});
    const std::pair<QToolButton*, const char*> runs[] = {
        {Child<QToolButton>(s.mainWindow, "importInformationButton"), "JO061217.txt"},
        {Child<QToolButton>(s.mainWindow, "importHorsesButton"), "KYA061217.txt"},
        {Child<QToolButton>(s.mainWindow, "importOddsButton"), "OZ061217.lzh"},
        {Child<QToolButton>(s.mainWindow, "importResultsButton"), "SEA061217.txt"},
        {Child<QToolButton>(s.mainWindow, "importPreRaceButton"), "TY061217.txt"},
    };
    for (const auto& [button, name] : runs) {
      s.platform.AnswerFile(Here() + "/samples/" + name);
      button->click();
      Settle(s.mainWindow);
      QCOMPARE(s.platform.TakeMessages(), QStringList{Shown(orvane::msg::Completed())});
    }
    QCOMPARE(QDir("samples").entryList(QDir::Files), samples.entryList(QDir::Files));

    int compared = 0;
    for (const QString sub : {"MDATA", "HDATA"}) {
      const QDir want(expected.filePath(sub));
      QCOMPARE(QDir("VORTAN/" + sub).entryList(QDir::Files), want.entryList(QDir::Files));
      for (const QString& name : want.entryList(QDir::Files)) {
        QVERIFY2(ReadFile("VORTAN/" + sub + "/" + name) == ReadFile(want.filePath(name)),
                 qPrintable(name));
        ++compared;
      }
    }
    QVERIFY(compared > 0);
    // Each import is in the data folder's ledger, which orvane-cli --new and watch go by.
    const auto ledger = orvane::ReadLedger(HereBytes() + "VORTAN/");
    QCOMPARE(ledger.size(), std::size(runs));
    QCOMPARE(ledger.back().input.name, orvane::Bytes("TY061217.txt"));
  }

  // The watch of a download folder: turned on with its folder, it imports a file that arrives
  // once the file has stopped growing, with the box of a dropped file; what the data folder's
  // ledger knows is passed over. The choice is kept beside Orvane.ini, which stays as it was, and
  // a window started later watches again.
  void watchedFolderImportsEachNewFileOnce() {
    for (const char* sub : {"VORTAN/MDATA", "VORTAN/HDATA", "zarn"}) QVERIFY(QDir().mkpath(sub));
    orvane::Lines ini = orvane::ReadLines(ORVANE_SOURCE_DIR "/samples/Orvane.ini");
    ini.at(1) = HereBytes() + "VORTAN/";
    orvane::WriteLines("Orvane.ini", ini);
    const QByteArray settingsFile = ReadFile("Orvane.ini");
    const QString sample = ORVANE_SOURCE_DIR "/samples/TY061217.txt";
    const QByteArray data = ReadFile(sample);
    const QString completed = Shown(orvane::msg::Completed());
    {
      Session s;
      QCOMPARE(s.platform.TakeMessages(), QStringList{});
      QAction* watch = Child<QAction>(s.mainWindow, "watchFolderAction");
      QVERIFY(!watch->isChecked());
      s.platform.CancelFolder();
      watch->trigger();
      QVERIFY(!watch->isChecked());
      s.platform.AnswerFolder(Here() + "/zarn");
      watch->trigger();
      QVERIFY(watch->isChecked());
      QCOMPARE(s.platform.folderCaptions.back(), QString("見張るZARNのダウンロードフォルダ"));

      // On its way: the second half comes before a second has passed since the first look.
      WriteFile("zarn/TY061217.txt", data.left(data.size() / 2));
      QTest::qWait(500);
      WriteFile("zarn/TY061217.txt", data);
      QTRY_VERIFY_WITH_TIMEOUT(!s.platform.messages.isEmpty(), 10000);
      Settle(s.mainWindow);
      QCOMPARE(s.platform.messages, QStringList{completed});
      QCOMPARE(ReadFile("VORTAN/MDATA/MD065中.DAT"),
               ReadFile(ORVANE_SOURCE_DIR "/tests/cli/sample-run/prerace/MDATA/MD065中.DAT"));
      s.platform.TakeMessages();
    }
    QCOMPARE(ReadFile("Orvane.ini"), settingsFile);
    QCOMPARE(ReadFile("OrvaneWatch.ini"), QByteArray("Orvane watch 1\r\n") +
                                              HereWithSeparator().toUtf8() + "zarn" +
                                              QDir::separator().toLatin1() + "\r\n1\r\n");
    {
      Session s;
      QVERIFY(Child<QAction>(s.mainWindow, "watchFolderAction")->isChecked());
      QFile::copy(sample, "zarn/TY061217-again.txt");  // known by its contents
      WriteFile("zarn/OZ061217.lzh", ReadFile(ORVANE_SOURCE_DIR "/samples/OZ061217.lzh"));
      QTRY_COMPARE_WITH_TIMEOUT(s.platform.messages, QStringList{completed}, 10000);
      Settle(s.mainWindow);
      QTest::qWait(2500);
      QCOMPARE(s.platform.TakeMessages(), QStringList{completed});
      QVERIFY(QFile::exists("VORTAN/HDATA/OD061217.CSV"));
      Child<QAction>(s.mainWindow, "watchFolderAction")->trigger();
      QVERIFY(!Child<QAction>(s.mainWindow, "watchFolderAction")->isChecked());
    }
    QVERIFY(ReadFile("OrvaneWatch.ini").endsWith("\r\n0\r\n"));
  }

  void chooseFolder_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("hostFolder");
    QTest::newRow("root") << "/" << QByteArray("/");
    QTest::newRow("normal") << "/data/vortan" << QByteArray("/data/vortan/");
    // 表 is 0x95 0x5C in CP932: its second byte is the Windows separator, but it is no separator.
    QTest::newRow("ends in 表") << "/data/一覧表" << QByteArray("/data/\x88\xEA\x97\x97\x95\x5C/");
  }
  void chooseFolder() {
    QFETCH(QString, chosen);
    QFETCH(QByteArray, hostFolder);
    // The folder dialog answers with '/' on every system; the program holds the system's own.
    hostFolder.replace('/', QDir::separator().toLatin1());
    Session s;
    s.platform.TakeMessages();
    const QString caption = "VORTANデータフォルダの設定";

    s.platform.AnswerFolder(chosen);
    Child<QToolButton>(s.mainWindow, "chooseDataFolderButton")->click();
    QCOMPARE(QByteArray::fromStdString(s.settings.hostFolder), hostFolder);
    QCOMPARE(Child<QLabel>(s.mainWindow, "dataFolderLabel")->text(),
             Shown(hostFolder.toStdString()));

    // The menu item does the same; cancelling it changes nothing.
    s.settings.hostFolder = "/elsewhere/";
    s.platform.AnswerFolder(chosen);
    Child<QAction>(s.mainWindow, "chooseDataFolderAction")->trigger();
    QCOMPARE(QByteArray::fromStdString(s.settings.hostFolder), hostFolder);
    s.platform.CancelFolder();
    Child<QAction>(s.mainWindow, "chooseDataFolderAction")->trigger();
    QCOMPARE(QByteArray::fromStdString(s.settings.hostFolder), hostFolder);
    QCOMPARE(s.platform.folderCaptions, QStringList({caption, caption, caption}));
    // The browser opens at the data folder in use.
    QCOMPARE(s.platform.folderStarts,
             QStringList({HereWithSeparator(), "/elsewhere/", Shown(hostFolder.toStdString())}));
    QCOMPARE(s.platform.TakeMessages(), QStringList{});

    // The new folder reaches the settings file when the program ends through its menu.
    s.mainWindow.show();
    Child<QAction>(s.mainWindow, "exitAction")->trigger();
    QVERIFY(!s.mainWindow.isVisible());
    QCOMPARE(QByteArray::fromStdString(orvane::ReadLines(IniHere()).at(1)), hostFolder);
  }

  void folderWithoutCp932NameIsRefused() {
    Session s;
    s.platform.TakeMessages();
    s.platform.AnswerFolder("/data/café");
    Child<QToolButton>(s.mainWindow, "chooseDataFolderButton")->click();
    QCOMPARE(s.platform.TakeMessages(),
             QStringList{orvane::desktop::ShownWith(orvane::msg::NoCp932Folder(), "/data/café")});
    QCOMPARE(s.settings.hostFolder, HereBytes());
    QCOMPARE(Child<QLabel>(s.mainWindow, "dataFolderLabel")->text(), HereWithSeparator());
  }

  void closingWritesTheSettingsFile_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("title bar") << 0;
    QTest::newRow("終了 menu item") << 1;
    QTest::newRow("終了 tool button") << 2;
  }
  void closingWritesTheSettingsFile() {
    QFETCH(int, way);
    Session s;
    s.mainWindow.show();
    if (way == 0) s.mainWindow.close();
    if (way == 1) Child<QAction>(s.mainWindow, "exitAction")->trigger();
    if (way == 2) Child<QToolButton>(s.mainWindow, "exitButton")->click();
    QVERIFY(!s.mainWindow.isVisible());
    const QByteArray written = ReadFile("Orvane.ini");
    QCOMPARE(written.count("\r\n"), orvane::kSettingsLineCount);
    QVERIFY(written.endsWith("\r\n"));
    QCOMPARE(written.toStdString(), orvane::JoinLines(SettingsFileLines(HereBytes())));
  }

  void failedSaveKeepsTheWindowOpen() {
    if (QSysInfo::productType() == QLatin1String("windows"))
      QSKIP("Windows does not remove a process's current folder, which this test needs");
    Session s;
    s.platform.TakeMessages();
    s.mainWindow.show();
    const Bytes startFolder = HereBytes();
    // The start folder is gone, so the settings file cannot be created there.
    QVERIFY(QDir(Here()).removeRecursively());
    QVERIFY(!s.mainWindow.close());
    QVERIFY(s.mainWindow.isVisible());
    QCOMPARE(s.platform.TakeMessages(),
             QStringList{Shown(
                 orvane::msg::Format(orvane::msg::CannotCreate(), orvane::IniPath(startFolder)))});

    // Closing again tries again.
    QVERIFY(QDir().mkpath(QString::fromStdString(startFolder)));
    QVERIFY(s.mainWindow.close());
    QVERIFY(!s.mainWindow.isVisible());
    QCOMPARE(orvane::ReadLines(orvane::IniPath(startFolder)).size(),
             std::size_t(orvane::kSettingsLineCount));
  }

  // 元に戻す asks first, and names the files changed since the import in its question. Finding
  // the import and taking it back run off the window's thread, with the commands off and a
  // progress dialog that says it is taking the import back.
  void undoTakesBackTheLastImportAfterAsking() {
    Session s;
    s.platform.TakeMessages();
    QVERIFY(QDir().mkdir("MDATA"));
    const QByteArray note =
        "0599311299"
        "0a note of the user's\r\n";
    WriteFile("MDATA/MD993東.DAT", note);
    s.settings.Layout(63, orvane::CommentKind::Prediction).enabled = true;
    WriteFile("TY993112.txt", Record(InputKind::PreRace));
    const auto import = [&] {
      s.platform.AnswerFile(Here() + "/TY993112.txt");
      Child<QToolButton>(s.mainWindow, "importPreRaceButton")->click();
      Settle(s.mainWindow);
      QCOMPARE(s.platform.TakeMessages(), QStringList{Shown(orvane::msg::Completed())});
    };
    QAction* undo = Child<QAction>(s.mainWindow, "undoImportAction");
    const QString undoing = Shown(orvane::msg::ProgressUndoing()).remove("%s");

    undo->trigger();
    QVERIFY(s.mainWindow.Running());
    QVERIFY(!undo->isEnabled());
    Settle(s.mainWindow);
    QCOMPARE(s.platform.TakeMessages(), QStringList{Shown(orvane::msg::NothingToUndo())});
    QVERIFY(s.platform.questions.isEmpty());

    import();
    const QByteArray imported = ReadFile("MDATA/MD993東.DAT");
    QVERIFY(imported != note);
    undo->trigger();  // answered No
    Settle(s.mainWindow);
    QCOMPARE(s.platform.questions.size(), 1);
    const QString asked = s.platform.questions.takeFirst();
    QVERIFY2(asked.startsWith("TY993112.txt (") && asked.endsWith("-1) を取り込む前に戻しますか？"),
             qPrintable(asked));
    QCOMPARE(s.platform.TakeMessages(), QStringList{});
    QCOMPARE(ReadFile("MDATA/MD993東.DAT"), imported);

    s.platform.AnswerQuestion(true);
    undo->trigger();
    QVERIFY(s.platform.questions.isEmpty());  // asked once the import is found
    Settle(s.mainWindow);
    QCOMPARE(s.platform.questions.size(), 1);
    QVERIFY(s.platform.progress.front().label.startsWith(undoing + "TY993112.txt"));
    // It can be stopped while the copies are checked, not once it puts files back.
    QVERIFY(s.platform.progress.front().cancellable);
    const QStringList undone = s.platform.TakeMessages();
    QCOMPARE(undone.size(), 1);
    QVERIFY(undone[0].endsWith("-1) を取り込む前に戻しました。"));
    QCOMPARE(ReadFile("MDATA/MD993東.DAT"), note);
    QVERIFY(!QFile::exists("MDATA/MS993東.DAT"));

    // A file changed after the import: the question says so, and Yes takes it back all the same.
    import();
    WriteFile("MDATA/MD993東.DAT", ReadFile("MDATA/MD993東.DAT") +
                                       "0599311298"
                                       "0typed\r\n");
    s.platform.questions.clear();
    s.platform.AnswerQuestion(true);
    undo->trigger();
    Settle(s.mainWindow);
    QCOMPARE(s.platform.questions.size(), 1);
    QVERIFY2(s.platform.questions[0].contains(Shown(orvane::msg::ChangedSinceImport()) + "\n  " +
                                              Native("MDATA/MD993東.DAT") + "\n"),
             qPrintable(s.platform.questions[0]));
    QCOMPARE(s.platform.TakeMessages().size(), 1);
    QCOMPARE(ReadFile("MDATA/MD993東.DAT"), note);
    QCOMPARE(s.platform.PendingAnswers(), std::size_t(0));
  }

  // A damaged newest import: 元に戻す says why it cannot be taken back and offers to take it out
  // of the history, touching no data file; then the import before it can be taken back.
  void undoOffersToDropADamagedImport() {
    Session s;
    s.platform.TakeMessages();
    QVERIFY(QDir().mkdir("MDATA"));
    s.settings.Layout(63, orvane::CommentKind::Prediction).enabled = true;
    WriteFile("TY993112.txt", Record(InputKind::PreRace));
    s.platform.AnswerFile(Here() + "/TY993112.txt");
    Child<QToolButton>(s.mainWindow, "importPreRaceButton")->click();
    Settle(s.mainWindow);
    const QByteArray first = ReadFile("MDATA/MD993東.DAT");
    WriteFile("MDATA/MD993東.DAT", first + "0599311298" + "0typed\r\n");
    s.platform.AnswerFile(Here() + "/TY993112.txt");
    Child<QToolButton>(s.mainWindow, "importPreRaceButton")->click();
    Settle(s.mainWindow);
    s.platform.TakeMessages();
    const QByteArray second = ReadFile("MDATA/MD993東.DAT");
    QStringList imports = QDir("OrvaneBackup").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    imports.sort();
    QCOMPARE(imports.size(), 2);
    WriteFile("OrvaneBackup/" + imports.last() + "/Orvane.history", "damaged\r\n");

    QAction* undo = Child<QAction>(s.mainWindow, "undoImportAction");
    s.platform.AnswerQuestion(true);
    undo->trigger();
    Settle(s.mainWindow);
    QCOMPARE(s.platform.questions.size(), 1);
    const QString asked = s.platform.questions.takeFirst();
    QVERIFY2(asked.contains(Shown(orvane::msg::DropHint())), qPrintable(asked));
    QVERIFY2(asked.endsWith("を履歴から外しますか？"), qPrintable(asked));
    const QStringList dropped = s.platform.TakeMessages();
    QCOMPARE(dropped.size(), 1);
    QVERIFY2(dropped[0].endsWith(Shown(orvane::msg::Dropped()).section("%s", 1)),
             qPrintable(dropped[0]));
    QCOMPARE(ReadFile("MDATA/MD993東.DAT"), second);  // no data file touched
    QCOMPARE(QDir("OrvaneBackup").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    // The import before it is taken back now: to what the file held before the first import.
    s.platform.AnswerQuestion(true);
    undo->trigger();
    Settle(s.mainWindow);
    QCOMPARE(s.platform.questions.size(), 1);
    QVERIFY(s.platform.TakeMessages()[0].endsWith("を取り込む前に戻しました。"));
    QVERIFY(!QFile::exists("MDATA/MD993東.DAT"));
    QCOMPARE(s.platform.PendingAnswers(), std::size_t(0));
  }

  void helpOpensTheHelpPageOfTheStartFolder() {
    Session s;
    s.platform.TakeMessages();
    Child<QToolButton>(s.mainWindow, "helpButton")->click();
    Child<QAction>(s.mainWindow, "helpAction")->trigger();
    const QPair<QString, QString> help{HereWithSeparator(), "Orvane.html"};
    QCOMPARE(s.platform.documents, (QList<QPair<QString, QString>>{help, help}));
    QCOMPARE(s.platform.TakeMessages(), QStringList{});

    // A help page that is missing or that nothing opens is said to be so.
    s.platform.documentsOpen = false;
    Child<QToolButton>(s.mainWindow, "helpButton")->click();
    QCOMPARE(s.platform.TakeMessages(), QStringList{orvane::desktop::ShownWith(
                                            orvane::msg::HelpNotOpened(), Native("Orvane.html"))});
  }

  // A data folder wider than the window loses its middle on the label, and the hint has it whole.
  void longDataFolderIsElidedInTheMiddle() {
    Session s;
    const QString path = QDir::toNativeSeparators("/data/" + QString(60, 'a') + "/vortan/");
    s.platform.AnswerFolder(path);
    Child<QToolButton>(s.mainWindow, "chooseDataFolderButton")->click();
    s.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.mainWindow));
    const QLabel* label = Child<QLabel>(s.mainWindow, "dataFolderLabel");
    QCOMPARE(label->toolTip(), path);
    QVERIFY(label->text().startsWith(QDir::toNativeSeparators("/data/")));
    QVERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(label->text().endsWith(QDir::toNativeSeparators("/vortan/")));
    QVERIFY(label->geometry().right() < s.mainWindow.width());
  }

  void aboutBox() {
    Session s;
    QWidget* shown = nullptr;
    QSize outer;
    WhileModal([&](QWidget* modal) {
      shown = modal;
      outer = s.about.size().grownBy(orvane::desktop::VisibleFrame(s.about));
      Child<QPushButton>(s.about, "okButton")->click();
    });
    Child<QAction>(s.mainWindow, "aboutAction")->trigger();
    QCOMPARE(shown, &s.about);
    QVERIFY(!s.about.isVisible());

    QCOMPARE(s.about.windowTitle(), QString("Orvane for ZARNer"));
    QCOMPARE(outer, QSize(242, 213));
    QCOMPARE(Child<QLabel>(s.about, "versionLabel")->text(),
             QString("Orvane for ZARNer version " ORVANE_VERSION));
    QCOMPARE(Child<QLabel>(s.about, "versionLabel")->pos(), QPoint(32, 24));
    QCOMPARE(Child<QLabel>(s.about, "makerMark")->geometry(), QRect(39, 78, 32, 32));
    QCOMPARE(Child<QLabel>(s.about, "makerNameLabel")->text(), QString("Quillon"));
    QCOMPARE(Child<QLabel>(s.about, "makerNameLabel")->pos(), QPoint(80, 80));
    QVERIFY(Child<QLabel>(s.about, "makerNameLabel")->font().bold());
    QCOMPARE(Child<QLabel>(s.about, "makerNameLabel")->font().pixelSize(), 32);
    QCOMPARE(Child<QPushButton>(s.about, "okButton")->geometry(), QRect(80, 152, 75, 25));
  }

  // As the program starts: the dialogs are made when their command is first chosen, not before,
  // and the same one is shown again after that.
  void dialogsMadeOnFirstUse() {
    ScriptedPlatform platform;
    orvane::Settings settings;
    MainWindow mainWindow{settings, platform};
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<ItemSettingsDialog> itemSettings;
    int made = 0;
    mainWindow.AttachOnFirstUse(
        [&] {
          ++made;
          about = std::make_unique<AboutBox>(&mainWindow);
          return about.get();
        },
        [&] {
          ++made;
          itemSettings = std::make_unique<ItemSettingsDialog>(settings, platform, &mainWindow);
          return itemSettings.get();
        });
    QCOMPARE(made, 0);
    QList<QWidget*> shown;
    for (int round = 0; round < 2; ++round) {
      for (const char* command : {"aboutAction", "itemSettingsAction"}) {
        WhileModal([&](QWidget* modal) { shown.append(modal); });
        Child<QAction>(mainWindow, command)->trigger();
      }
    }
    QCOMPARE(made, 2);
    QCOMPARE(shown,
             (QList<QWidget*>{about.get(), itemSettings.get(), about.get(), itemSettings.get()}));
  }

  void settingsDialogRunsItsTimerOnlyWhileShown_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("itemSettingsButton") << false;
    QTest::newRow("itemSettingsAction") << true;
  }
  void settingsDialogRunsItsTimerOnlyWhileShown() {
    QFETCH(bool, fromMenu);
    Session s;
    bool timerRan = false;
    QWidget* shown = nullptr;
    WhileModal([&](QWidget* modal) {
      shown = modal;
      timerRan = Child<QTimer>(s.itemSettings, "refreshTimer")->isActive();
    });
    if (fromMenu) {
      Child<QAction>(s.mainWindow, "itemSettingsAction")->trigger();
    } else {
      Child<QToolButton>(s.mainWindow, "itemSettingsButton")->click();
    }
    QCOMPARE(shown, &s.itemSettings);
    QVERIFY(timerRan);
    QVERIFY(!Child<QTimer>(s.itemSettings, "refreshTimer")->isActive());
  }

 private:
  QString previous_;
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
