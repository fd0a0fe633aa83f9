// Orvane: the main window first; the about box and the settings dialog when their commands are
// first chosen, so that the window paints without waiting for them, and the settings are loaded
// (by the main window) before the dialog that edits them is built.
#include <QApplication>
#include <memory>

#include "app/form1.h"
#include "app/pictures.h"
#include "app/quillon_ver_info.h"
#include "desktop/desktop.h"
#include "desktop/qt_platform.h"
#include "dialog/form2.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  orvane::desktop::SetUpApplication(application);
  // The desktop matches the windows to the installed desktop entry, and so to its icon, by this.
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVANE_APP_ID));
  QApplication::setWindowIcon(orvane::app::ProgramIcon());
  QtPlatform platform;
  orvane::Settings settings;
  // Every slot and event handler of the windows guards itself (desktop.h), so exec() is outside
  // the guard: an error may end start-up, but none may unwind through the event loop.
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TQuillonVerInfo> quillonVerInfo;
  std::unique_ptr<TForm2> form2;
  const bool started = orvane::desktop::Guarded(platform, nullptr, [&] {
    form1 = std::make_unique<TForm1>(settings, platform);
    form1->AttachOnFirstUse(
        [&] {
          quillonVerInfo = std::make_unique<TQuillonVerInfo>(form1.get());
          return quillonVerInfo.get();
        },
        [&] {
          form2 = std::make_unique<TForm2>(settings, platform, form1.get());
          return form2.get();
        });
  });
  if (!started) return 1;
  form1->show();
  return application.exec();
}
