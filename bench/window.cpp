// orvane-bench-window: how long the program's window takes to paint its first frame, as whole
// processes, next to a bare Qt window with a Japanese menu bar.
//
//   orvane-bench-window [RUNS]            the three starts in turn, RUNS times (default 15)
//   orvane-bench-window bare|program|eager    one start, which ends at its first paint
//
// "program" starts as main.cpp does; "eager" also builds the about box and the settings dialog
// before the window is shown, as the program did before they were made on first use. Every
// process ends as soon as its main window has painted once, so the time from its start to its
// end is the time to the first frame (plus an exit that is alike for all). Needs a display
// (xvfb-run does).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/pictures.h"
#include "desktop/desktop.h"
#include "desktop/qt_platform.h"
#include "dialog/item_settings_dialog.h"
#include "settings/settings.h"

extern char** environ;

namespace {

// Ends the event loop once the watched window, or any widget in it, has had its first paint event.
class FirstPaint final : public QObject {
 public:
  explicit FirstPaint(QWidget& window) : window_(window) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && !seen_ && widget && widget->window() == &window_) {
      seen_ = true;
      // After this paint has been delivered and its frame flushed.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& window_;
  bool seen_ = false;
};

int Bare(QApplication& application) {
  QMainWindow window;
  for (const char* title : {"ファイル(&F)", "設定(&S)", "ヘルプ(&H)"})
    window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("..."));
  window.resize(640, 480);
  FirstPaint watch(window);
  window.show();
  return application.exec();
}

// As main.cpp starts the program.
int Program(QApplication& application, bool eager) {
  orvane::desktop::SetUpApplication(application);
  QApplication::setWindowIcon(orvane::app::ProgramIcon());
  orvane::desktop::QtPlatform platform;
  orvane::Settings settings;
  std::unique_ptr<MainWindow> mainWindow;
  std::unique_ptr<AboutBox> aboutBox;
  std::unique_ptr<ItemSettingsDialog> itemSettings;
  mainWindow = std::make_unique<MainWindow>(settings, platform);
  if (eager) {
    aboutBox = std::make_unique<AboutBox>(mainWindow.get());
    itemSettings = std::make_unique<ItemSettingsDialog>(settings, platform, mainWindow.get());
    mainWindow->Attach(aboutBox.get(), itemSettings.get());
  } else {
    mainWindow->AttachOnFirstUse(
        [&] {
          aboutBox = std::make_unique<AboutBox>(mainWindow.get());
          return aboutBox.get();
        },
        [&] {
          itemSettings = std::make_unique<ItemSettingsDialog>(settings, platform, mainWindow.get());
          return itemSettings.get();
        });
  }
  FirstPaint watch(*mainWindow);
  mainWindow->show();
  return application.exec();
}

double RunSelf(const std::string& self, const char* mode) {
  char* args[] = {const_cast<char*>(self.c_str()), const_cast<char*>(mode), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The starts in turn, from a folder with a settings file (a first start would greet the user with
// a message box), which is removed at the end.
int Compare(int runs) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  char pattern[] = "/tmp/orvane-window-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path folder = pattern;
  const orvane::Bytes host = folder.string() + "/";
  orvane::Settings settings;
  orvane::SetDefaultSettings(settings, host);
  orvane::SaveSettings(settings, orvane::IniPath(host));
  std::filesystem::current_path(folder);
  const char* modes[] = {"bare", "program", "eager"};
  std::vector<double> times[3];
  for (int r = 0; r < runs; ++r) {
    for (int m = 0; m < 3; ++m) {
      const double seconds = RunSelf(self, modes[m]);
      if (seconds < 0) {
        std::fprintf(stderr, "orvane-bench-window: the %s start failed\n", modes[m]);
        return 1;
      }
      times[m].push_back(seconds);
    }
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  std::printf("first paint, whole processes, median of %d starts each:\n", runs);
  std::printf("  bare Qt window with a Japanese menu bar %7.1f ms\n", Median(times[0]) * 1e3);
  std::printf("  the program                             %7.1f ms  %.2f x bare\n",
              Median(times[1]) * 1e3, Median(times[1]) / Median(times[0]));
  std::printf("  the program, dialogs built before show  %7.1f ms  %.2f x bare\n",
              Median(times[2]) * 1e3, Median(times[2]) / Median(times[0]));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "bare" && mode != "program" && mode != "eager")
    return Compare(argc > 1 ? std::max(1, std::atoi(argv[1])) : 15);
  QApplication application(argc, argv);
  if (mode == "bare") return Bare(application);
  return Program(application, mode == "eager");
}
