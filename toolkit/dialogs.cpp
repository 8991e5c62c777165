#include "toolkit/dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace toolkit {

QString captionOrTitle(const QString& caption) {
  return caption.isEmpty() ? QString::fromLatin1(kProgramTitle) : caption;
}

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

QString shownAsLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void QtDialogs::showMessage(QWidget* parent, const QString& text, const QString& caption,
                            int style) {
  QMessageBox box(style == kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  captionOrTitle(caption), shownAsLines(text), QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> QtDialogs::chooseFileToOpen(QWidget* parent, const QString& initialDirectory,
                                                   const QString& filter) {
  QFileDialog dialog(parent, QString(), initialDirectory, toolkitFilter(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

UnsavedChoice QtDialogs::askAboutUnsavedChanges(QWidget* parent, const QString& what) {
  QMessageBox box(
      QMessageBox::Warning, captionOrTitle({}),
      QCoreApplication::translate("Dialogs", "%1 has unsaved changes. Save them before closing?")
          .arg(what),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return UnsavedChoice::Save;
    case QMessageBox::Discard:
      return UnsavedChoice::Discard;
    default:
      return UnsavedChoice::Stay;
  }
}

}  // namespace toolkit
