#include "app/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "app/pictures.h"
#include "desktop/desktop.h"
#include "settings/settings.h"
#include "text/messages.h"

using orvane::desktop::AppTitle;
using orvane::desktop::Named;
using orvane::desktop::Shown;

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent),
      makerMark_(Named(new QLabel(this), "makerMark")),
      versionLabel_(Named(new QLabel(this), "versionLabel")),
      makerNameLabel_(Named(new QLabel(this), "makerNameLabel")),
      okButton_(Named(new QPushButton(this), "okButton")) {
  setWindowTitle(AppTitle());
  setFont(orvane::desktop::WindowFont());
  orvane::desktop::SetOuterSize(*this, QSize(242, 213), true);

  versionLabel_->setText(Shown(
      orvane::msg::Format(orvane::msg::Format(orvane::msg::VersionLine(), orvane::msg::AppTitle()),
                          orvane::kProgramVersion)));
  versionLabel_->move(32, 24);
  versionLabel_->adjustSize();

  makerMark_->setPixmap(orvane::app::AboutIcon());
  makerMark_->setGeometry(39, 78, 32, 32);

  makerNameLabel_->setText(Shown(orvane::msg::MakerName()));
  makerNameLabel_->setFont(orvane::desktop::NameFont());
  makerNameLabel_->move(80, 80);
  makerNameLabel_->adjustSize();

  okButton_->setText(Shown(orvane::msg::OkButton()));
  okButton_->setGeometry(80, 152, 75, 25);
  okButton_->setDefault(true);
  okButton_->setAccessibleDescription(Shown(orvane::msg::CloseAboutDescription()));
  makerMark_->setAccessibleName(Shown(orvane::msg::MakerName()));
  connect(okButton_, &QPushButton::clicked, this, &AboutBox::Dismiss);

  // Centred on the screen rather than over the main window, wherever that has been moved.
  orvane::desktop::FitOnScreen(*this);
  orvane::desktop::CentreOnScreen(*this);
}

void AboutBox::Dismiss() { accept(); }
