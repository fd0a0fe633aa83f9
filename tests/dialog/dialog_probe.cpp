// Opens the settings dialog as the program does, for a look or a measurement:
//   dialog_probe screenshot FILE.png   the dialog with a few items enabled, grabbed to a PNG as
//                                      it opens, and scrolled to the top to FILE.png-top.png
//   dialog_probe idle SECONDS          the processor time the open, idle dialog takes, as a
//                                      percentage of one core over that many seconds
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "desktop/children.h"
#include "desktop/scripted_platform.h"
#include "dialog/item_settings_dialog.h"
#include "text/cp932.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "screenshot") != 0 && std::strcmp(argv[1], "idle") != 0)) {
    std::fprintf(stderr, "usage: dialog_probe screenshot FILE.png | idle SECONDS\n");
    return 2;
  }
  QApplication app(argc, argv);
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  orvane::Settings settings;
  orvane::SetDefaultSettings(settings, "/host/");
  using orvane::CommentKind;
  settings.Layout(0, CommentKind::Prediction) = {true, 0, orvane::ToCp932("IDM:"), " "};
  settings.Layout(23, CommentKind::Prediction) = {true, 10, orvane::ToCp932("調指:"), " "};
  settings.Layout(63, CommentKind::Prediction) = {true, 21, orvane::ToCp932("オ指:"), " "};
  settings.Layout(66, CommentKind::Prediction) = {true, 32, orvane::ToCp932("馬具:"), "\xFF"};
  ScriptedPlatform platform;
  ItemSettingsDialog dialog(settings, platform);
  dialog.StartRefresh();

  if (std::strcmp(argv[1], "screenshot") == 0) {
    const QString file = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(500, &dialog, [&] {
      dialog.grab().save(file);
      Child<QScrollArea>(dialog, "scrollArea")->verticalScrollBar()->setValue(0);
      dialog.grab().save(file + QStringLiteral("-top.png"));
      dialog.StoreOnClose();
      app.quit();
    });
    dialog.show();
    return app.exec();
  }

  const double seconds = std::atof(argv[2]);
  dialog.show();
  QTimer::singleShot(500, &dialog, [&] {
    const double start = CpuSeconds();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &dialog, [&, start] {
      const double used = CpuSeconds() - start;
      std::printf(
          "idle dialog, refresh timer %s: %.3f s of processor time in %.1f s = %.2f%% of one "
          "core\n",
          Child<QTimer>(dialog, "refreshTimer")->isActive() ? "on" : "off", used, seconds,
          100.0 * used / seconds);
      app.quit();
    });
  });
  return app.exec();
}
