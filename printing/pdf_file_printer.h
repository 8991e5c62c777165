#pragma once

#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include "printing/painted_printer.h"

namespace printing {

// Prints into a PDF file of landscape pages. The file appears only when the document ends
// well; until then, and after a failure, the old file (if any) stays as it was.
class PdfFilePrinter : public PaintedPrinter {
 public:
  PdfFilePrinter(const QString& path, const QPageSize& paper);

  bool EndDoc() override;
  void KillDoc() override;

 protected:
  QPagedPaintDevice& device() override { return writer_; }
  QString cannotBeginReason() const override;

 private:
  QString path_;
  QSaveFile file_;
  QPdfWriter writer_;
};

}  // namespace printing
