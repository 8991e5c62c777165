#pragma once

#include <memory>

#include "printing/cups_job.h"
#include "printing/pdf_printer.h"

namespace printing {

// Prints on a printer of the system, the default printer unless one is named: the same PDF
// a file gets, laid out on the printer's own printable area and streamed to it as one job.
// A document that ends with nothing printed sends no job.
class SystemPrinter : public PdfPrinter {
 public:
  explicit SystemPrinter(const QString& printerName = QString(),
                         const QString& title = QStringLiteral("Foliora"));
  SystemPrinter(std::shared_ptr<PrintQueue> queue, const QString& title, JobOptions options = {});

  QString statusNote() const override;

 private:
  std::shared_ptr<PrintQueue> queue_;
};

}  // namespace printing
