// Orvane: the main window, the about box and the settings dialog, created in that order, so that
// the settings are loaded before the dialog that edits them is built.
#include <QApplication>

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
  int status = 1;
  orvane::desktop::Guarded(platform, nullptr, [&] {
    orvane::Settings settings;
    TForm1 form1(settings, platform);
    TQuillonVerInfo quillonVerInfo(&form1);
    TForm2 form2(settings, platform, &form1);
    form1.Attach(&quillonVerInfo, &form2);
    form1.show();
    status = application.exec();
  });
  return status;
}
