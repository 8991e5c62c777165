#include "editors/foliora_help.h"

#include <QListWidget>
#include <QPushButton>

#include "toolkit/activation_tracker.h"
#include "textfile/text_file.h"
#include "toolkit/twips.h"
#include "toolkit/window_setup.h"

FolioraHelp::FolioraHelp(std::function<QString()> helpFilePath, std::function<void()> editHelp)
    : helpFilePath_(std::move(helpFilePath)) {
  setObjectName(QStringLiteral("FolioraHelp"));
  toolkit::setUpFixedWindow(this, QStringLiteral("Foliora Help"), 9870, 5640);

  lstHelp = new QListWidget(this);
  lstHelp->setObjectName(QStringLiteral("lstHelp"));
  lstHelp->setFont(toolkit::namedFont(QStringLiteral("Courier"), 9.75));
  toolkit::placeInTwips(lstHelp, 240, 480, 9375, 4545);

  cmdEditHelp = new QPushButton(QStringLiteral("Edit Help"), this);
  cmdEditHelp->setObjectName(QStringLiteral("cmdEditHelp"));
  cmdEditHelp->setAutoDefault(false);
  toolkit::placeInTwips(cmdEditHelp, 240, 5160, 975, 375);
  connect(cmdEditHelp, &QPushButton::clicked, this, std::move(editHelp));

  setTabOrder(lstHelp, cmdEditHelp);
  lstHelp->setFocus();
  toolkit::ActivationTracker::instance().track(this, [this] { activate(); });
}

void FolioraHelp::activate() {
  lstHelp->clear();
  textfile::TextFileFailure failure;
  if (const auto file = textfile::readTextLines(helpFilePath_(), failure)) {
    lstHelp->addItems(file->lines);
  } else {
    lstHelp->addItem(failure.message);
  }
}
