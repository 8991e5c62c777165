#pragma once

#include <QPrinter>

#include "printing/painted_printer.h"

namespace printing {

// Prints on a printer of the system, the default printer unless one is named, in landscape
// on the printer's default paper. A document that ends with nothing printed sends no job.
class SystemPrinter : public PaintedPrinter {
 public:
  explicit SystemPrinter(const QString& printerName = QString());

  bool EndDoc() override;
  void KillDoc() override;

 protected:
  QPagedPaintDevice& device() override { return printer_; }
  QString cannotBeginReason() const override;

 private:
  QPrinter printer_;
  QString name_;
};

}  // namespace printing
