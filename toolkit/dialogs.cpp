/*
 * Builds the toolkit's message boxes and file dialog and runs them modally for QtDialogs. Each
 * method builds its box with a make function, runs it with exec and maps the pressed button to the
 * interface's answer. Boxes show their text as plain text with uniform line breaks, and a box
 * given no caption falls back on the program's title.
 */
#include "toolkit/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

namespace toolkit {

QString captionOrTitle(const QString& caption) {
  return caption.isEmpty() ? QString::fromLatin1(kProgramTitle) : caption;
}

// Splits on '|' and pairs each description with the pattern after it. A trailing description with
// no pattern is dropped, and semicolons between patterns become spaces, so "Text|*.txt;*.log"
// gives "Text (*.txt *.log)".
QString toolkitFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

// CR LF and LF CR are folded first, so that each pair becomes one break and not two; any CR still
// left afterwards is a lone break.
QString shownAsLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& text,
                                            const QString& caption, int style,
                                            QMessageBox::StandardButtons buttons) {
  const QString title = captionOrTitle(caption);
  // Only kExclamation gets an icon; every other style value, kOkOnly included, shows none.
  auto box = std::make_unique<QMessageBox>(
      style == kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title, shownAsLines(text),
      buttons, parent);
  // File lines such as "<name@example.org>" would otherwise be read as markup.
  box->setTextFormat(Qt::PlainText);
  // The box sizes itself to its text alone; an empty text would cut the caption off. The
  // caption shares the title bar with the icon and the window buttons.
  constexpr int kTitleBarExtras = 160;
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  // The spacer is the caption's width in the application font made bold, plus room for the title
  // bar's icon and buttons. Added as a new full-width row, it sets the box's least width without
  // adding height; a layout that is not a grid gets no spacer.
  const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtras;
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

void QtDialogs::showMessage(QWidget* parent, const QString& text, const QString& caption,
                            int style) {
  // The box is destroyed as soon as exec returns.
  makeMessageBox(parent, text, caption, style, QMessageBox::Ok)->exec();
}

std::unique_ptr<QMessageBox> makeOkCancelBox(QWidget* parent, const QString& text,
                                             const QString& caption, int style,
                                             DefaultAnswer defaultAnswer) {
  auto box = makeMessageBox(parent, text, caption, style, QMessageBox::Ok | QMessageBox::Cancel);
  box->setDefaultButton(defaultAnswer == DefaultAnswer::Ok ? QMessageBox::Ok : QMessageBox::Cancel);
  return box;
}

bool QtDialogs::askOkCancel(QWidget* parent, const QString& text, const QString& caption, int style,
                            DefaultAnswer defaultAnswer) {
  return makeOkCancelBox(parent, text, caption, style, defaultAnswer)->exec() == QMessageBox::Ok;
}

std::optional<QString> QtDialogs::chooseFileToOpen(QWidget* parent, const QString& initialDirectory,
                                                   const QString& filter) {
  QFileDialog dialog(parent, QString(), initialDirectory, toolkitFilter(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A dialog that is accepted with no selected file counts as cancelled too.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::unique_ptr<QMessageBox> makeUnsavedChangesBox(QWidget* parent, const QString& what,
                                                   const QString& before) {
  // Unlike makeMessageBox, this box always has a warning icon and the program's title, and it adds
  // no caption spacer.
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Warning, captionOrTitle({}),
      QCoreApplication::translate("Dialogs", "%1 has unsaved changes. Save them before %2?")
          .arg(what, before),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(QMessageBox::Save);
  return box;
}

UnsavedChoice QtDialogs::askAboutUnsavedChanges(QWidget* parent, const QString& what,
                                                const QString& before) {
  // Any result other than Save and Discard, Cancel included, answers Stay.
  switch (makeUnsavedChangesBox(parent, what, before)->exec()) {
    case QMessageBox::Save:
      return UnsavedChoice::Save;
    case QMessageBox::Discard:
      return UnsavedChoice::Discard;
    default:
      return UnsavedChoice::Stay;
  }
}

}  // namespace toolkit
