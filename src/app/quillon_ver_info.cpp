#include "app/quillon_ver_info.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/application.h"
#include "app/pictures.h"
#include "settings/settings.h"

using orvane::app::AppTitle;

TQuillonVerInfo::TQuillonVerInfo(QWidget* parent)
    : QDialog(parent),
      Image1(new QLabel(this)),
      Label1(new QLabel(this)),
      Label2(new QLabel(this)),
      Button1(new QPushButton(this)) {
  setWindowTitle(AppTitle());
  setFont(orvane::app::WindowFont());
  setFixedSize(242, 213);

  Label1->setText(AppTitle() + QStringLiteral(" version ") +
                  QString::fromLatin1(orvane::kProgramVersion));
  Label1->move(32, 24);
  Label1->adjustSize();

  Image1->setPixmap(orvane::app::AboutIcon());
  Image1->setGeometry(39, 78, 32, 32);

  Label2->setText(QStringLiteral("Quillon"));
  Label2->setFont(orvane::app::NameFont());
  Label2->move(80, 80);
  Label2->adjustSize();

  Button1->setText(QStringLiteral("OK"));
  Button1->setGeometry(80, 152, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TQuillonVerInfo::Button1Click);

  // Centred on the screen rather than over the main window, wherever that has been moved.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
}

// Hides the dialog and ends a modal exec() with Accepted.
void TQuillonVerInfo::Button1Click() { accept(); }
