#include "printing/system_printer.h"

#include <QPageLayout>
#include <QPrinterInfo>

namespace printing {

SystemPrinter::SystemPrinter(const QString& printerName) : printer_(QPrinter::HighResolution) {
  name_ = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
  if (name_.isEmpty()) {
    setError(QStringLiteral("No default printer is set up"));
    return;
  }
  printer_.setPrinterName(name_);
  if (!printer_.isValid() || printer_.outputFormat() != QPrinter::NativeFormat) {
    setError(QStringLiteral("The printer \"%1\" is not available").arg(name_));
    return;
  }
  printer_.setPageOrientation(QPageLayout::Landscape);
  printer_.setDocName(QStringLiteral("Foliora"));
}

QString SystemPrinter::cannotBeginReason() const {
  return QStringLiteral("The printer \"%1\" could not start the document").arg(name_);
}

bool SystemPrinter::EndDoc() {
  if (!errorString().isEmpty()) return false;
  if (!hasBegun()) return true;
  painter_.end();
  if (printer_.printerState() == QPrinter::Error) {
    setError(QStringLiteral("The printer \"%1\" reported an error").arg(name_));
    return false;
  }
  return true;
}

void SystemPrinter::KillDoc() {
  if (!hasBegun()) return;
  printer_.abort();
  painter_.end();
}

}  // namespace printing
