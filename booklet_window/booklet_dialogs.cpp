/*
 * Shows the booklet window's dialogs with Qt: a message box with a drawing of the stacking and a
 * reverse-order check box, and a save dialog limited to PDF files.
 */
#include "booklet_window/booklet_dialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "booklet_window/stack_turn_picture.h"
#include "toolkit/dialogs.h"

bool QtBookletDialogs::askToPrintBacks(QWidget* parent, const QString& steps,
                                       booklet::Stacking stacking, bool& reversed) {
  QMessageBox box(QMessageBox::Information, QString::fromLatin1(toolkit::kProgramTitle), steps,
                  QMessageBox::NoButton, parent);
  // The drawing is sized to the box's device pixel ratio and its font height.
  box.setIconPixmap(stack_turn_picture::draw(stacking, box.devicePixelRatioF(),
                                             box.fontMetrics().height()));
  QPushButton* printBacks =
      box.addButton(QStringLiteral("Print the Backs"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(printBacks);
  // The check box is parented to the box, so it stays alive until box goes out of scope and can be
  // read after exec.
  auto* reverse = new QCheckBox(QStringLiteral("Print the backs in reverse order"), &box);
  reverse->setChecked(reversed);
  box.setCheckBox(reverse);
  box.exec();
  // The choice is written back whichever way the box closed, Cancel included.
  reversed = reverse->isChecked();
  return box.clickedButton() == printBacks;
}

std::optional<QString> QtBookletDialogs::chooseFileToSave(QWidget* parent,
                                                          const QString& proposed) {
  const QString chosen = QFileDialog::getSaveFileName(
      parent, QStringLiteral("Save as PDF"), proposed, QStringLiteral("PDF files (*.pdf)"));
  // getSaveFileName returns an empty string when the dialog is cancelled.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}
