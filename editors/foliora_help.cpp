/*
 * Shows the help file as a read-only list of lines in a fixed window with an Edit Help button. The
 * constructor registers activate with the activation tracker, so the list is rebuilt from disk
 * each time the window is activated. activate reads the first path that exists from the list of
 * places. A file over the editor's size limit gets a message box, a read failure is shown as a
 * line of the list, and otherwise each line is decoded on its own.
 */
#include "editors/foliora_help.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "booklet/book.h"
#include "booklet/file_bytes.h"
#include "editors/text_edit_window.h"
#include "textfile/entry_text.h"
#include "toolkit/activation_tracker.h"
#include "toolkit/dialogs.h"
#include "toolkit/twips.h"
#include "toolkit/window_setup.h"

FolioraHelp::FolioraHelp(toolkit::Dialogs& dialogs, std::function<QStringList()> helpFilePlaces,
                         std::function<void()> editHelp)
    : dialogs_(dialogs), helpFilePlaces_(std::move(helpFilePlaces)) {
  setObjectName(QStringLiteral("FolioraHelp"));
  // The inside of the window measures 9870 by 5640 twips, and the controls below are placed in the
  // same units.
  QWidget* inside = toolkit::setUpFixedWindow(this, QStringLiteral("Foliora Help"), 9870, 5640);

  lstHelp = new QListWidget(inside);
  lstHelp->setObjectName(QStringLiteral("lstHelp"));
  lstHelp->setFont(toolkit::namedFont(QStringLiteral("Courier"), 9.75));
  // The list has no caption of its own: a screen reader names it by the window's.
  lstHelp->setAccessibleName(windowTitle());
  toolkit::placeInTwips(lstHelp, 240, 480, 9375, 4545);

  cmdEditHelp = new QPushButton(QStringLiteral("Edit Help"), inside);
  cmdEditHelp->setObjectName(QStringLiteral("cmdEditHelp"));
  cmdEditHelp->setAutoDefault(false);
  toolkit::placeInTwips(cmdEditHelp, 240, 5160, 975, 375);
  // The button only calls the caller's editHelp; the window does not open an editor itself.
  connect(cmdEditHelp, &QPushButton::clicked, this, std::move(editHelp));

  setTabOrder(lstHelp, cmdEditHelp);
  lstHelp->setFocus();
  // Registering the callback here makes activate run on every activation, not only once.
  toolkit::ActivationTracker::instance().track(this, [this] { activate(); });
}

void FolioraHelp::activate() {
  // Clearing first means every outcome replaces the old lines, and a refused file leaves the list
  // empty.
  lstHelp->clear();
  const QStringList places = helpFilePlaces_();
  // The places are tried in the caller's order, and exists is true for a folder as well as a file.
  const auto found = std::find_if(places.begin(), places.end(),
                                  [](const QString& place) { return QFileInfo::exists(place); });
  if (found == places.end()) {
    lstHelp->addItem(tr("No help file was found. Looked for:"));
    for (const QString& place : places) lstHelp->addItem(QStringLiteral("  ") + place);
    return;
  }
  // isFile confines the size test to regular files; the limit and the message are the text
  // editor's own.
  if (QFileInfo(*found).isFile() && QFileInfo(*found).size() > TextEditWindow::kSizeLimit) {
    dialogs_.showMessage(this, QString::fromLatin1(TextEditWindow::kTooLargeMessage),
                         QString::fromLatin1(toolkit::kProgramTitle), toolkit::kOkOnly);
    return;
  }
  const std::string path = found->toStdString();
  std::string bytes;
  if (const auto reason = booklet::readFileBytes(path, bytes)) {
    lstHelp->addItem(QString::fromStdString(booklet::LoadFailure{path, *reason}.message()));
    return;
  }
  // Each line is decoded on its own, as the book's lines and the help editor decode them.
  booklet::LineReader reader(bytes);
  while (reader.hasMore()) lstHelp->addItem(textfile::entryDisplayText(reader.next()));
}
