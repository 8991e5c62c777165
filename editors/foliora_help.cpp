#include "editors/foliora_help.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include "booklet/book.h"
#include "booklet/file_bytes.h"
#include "textfile/entry_text.h"
#include "toolkit/activation_tracker.h"
#include "toolkit/twips.h"
#include "toolkit/window_setup.h"

FolioraHelp::FolioraHelp(std::function<QString()> helpFilePath, std::function<void()> editHelp)
    : helpFilePath_(std::move(helpFilePath)) {
  setObjectName(QStringLiteral("FolioraHelp"));
  QWidget* inside = toolkit::setUpFixedWindow(this, QStringLiteral("Foliora Help"), 9870, 5640);

  lstHelp = new QListWidget(inside);
  lstHelp->setObjectName(QStringLiteral("lstHelp"));
  lstHelp->setFont(toolkit::namedFont(QStringLiteral("Courier"), 9.75));
  toolkit::placeInTwips(lstHelp, 240, 480, 9375, 4545);

  cmdEditHelp = new QPushButton(QStringLiteral("Edit Help"), inside);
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
  const std::string path = helpFilePath_().toStdString();
  if (!QFileInfo::exists(QString::fromStdString(path))) return;
  std::string bytes;
  if (const auto reason = booklet::readFileBytes(path, bytes)) {
    lstHelp->addItem(QString::fromStdString(booklet::LoadFailure{path, *reason}.message()));
    return;
  }
  // Each line is decoded on its own, as the book's lines and the help editor decode them.
  booklet::LineReader reader(bytes);
  while (reader.hasMore()) lstHelp->addItem(textfile::entryDisplayText(reader.next()));
}
