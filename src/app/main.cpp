// Orvane: the main window first; the about box and the settings dialog when their commands are
// first chosen, so that the window paints without waiting for them, and the settings are loaded
// (by the main window) before the dialog that edits them is built.
#include <QApplication>
#include <QCommandLineParser>
#include <memory>
#include <optional>

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/pictures.h"
#include "desktop/desktop.h"
#include "desktop/qt_platform.h"
#include "dialog/item_settings_dialog.h"
#include "settings/settings.h"
#include "text/console.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

// What is answered without a window, before there is one: --help and --version, and where no
// display can show one, a line that says so instead of Qt's abort. Qt's own options (-platform,
// -style ...) are left to QApplication.
std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  QCommandLineParser parser;
  // "-stylesheet", one of Qt's, is not -s -t -y ... -h.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
  const QCommandLineOption version(QStringLiteral("version"), {});
  parser.addOption(help);
  parser.addOption(version);
  parser.parse(QCoreApplication::arguments());
  if (parser.isSet(help)) {
    const auto language = orvane::msg::LanguageOfLocale(orvane::UserLanguage());
    orvane::StandardOutput() << orvane::FromCp932(orvane::msg::CliMessage(
                                    orvane::msg::CliText::WindowUsage, language))
                             << '\n';
    return 0;
  }
  if (parser.isSet(version)) {
    orvane::StandardOutput() << "Orvane " << orvane::kProgramVersion << '\n';
    return 0;
  }
  if (!orvane::DisplayAvailable()) {
    orvane::StandardError() << "Orvane: " << orvane::FromCp932(orvane::msg::NoDisplay()) << '\n';
    return 1;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = AnswerWithoutWindow(argc, argv)) return *status;
  QApplication application(argc, argv);
  orvane::desktop::SetUpApplication(application);
  // The desktop matches the windows to the installed desktop entry, and so to its icon, by this.
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVANE_APP_ID));
  QApplication::setWindowIcon(orvane::app::ProgramIcon());
  orvane::desktop::QtPlatform platform;
  orvane::Settings settings;
  // Every slot and event handler of the windows guards itself (desktop.h), so exec() is outside
  // the guard: an error may end start-up, but none may unwind through the event loop.
  std::unique_ptr<MainWindow> mainWindow;
  std::unique_ptr<AboutBox> aboutBox;
  std::unique_ptr<ItemSettingsDialog> itemSettings;
  const bool started = orvane::desktop::Guarded(platform, nullptr, [&] {
    mainWindow = std::make_unique<MainWindow>(settings, platform);
    mainWindow->AttachOnFirstUse(
        [&] {
          aboutBox = std::make_unique<AboutBox>(mainWindow.get());
          return aboutBox.get();
        },
        [&] {
          itemSettings = std::make_unique<ItemSettingsDialog>(settings, platform, mainWindow.get());
          return itemSettings.get();
        });
  });
  if (!started) return 1;
  mainWindow->show();
  return application.exec();
}
