#include "printing/pdf_file_printer.h"

#include <QFileInfo>
#include <QPageLayout>

namespace printing {
namespace {

// Like a printer's, the printable area stops a quarter inch short of each edge.
constexpr double kMarginPoints = 18;

}  // namespace

PdfFilePrinter::PdfFilePrinter(const QString& path, const QPageSize& paper)
    : path_(path), file_(path), writer_(&file_) {
  writer_.setPageLayout(QPageLayout(
      paper, QPageLayout::Landscape,
      QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point));
  // At 1440 dots to the inch a device unit is a twip.
  writer_.setResolution(1440);
  writer_.setCreator(QStringLiteral("Foliora"));
  writer_.setTitle(QFileInfo(path).fileName());
  if (!file_.open(QIODevice::WriteOnly)) {
    setError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file_.errorString()));
  }
}

QString PdfFilePrinter::cannotBeginReason() const {
  return QStringLiteral("Cannot write \"%1\": the PDF could not be started").arg(path_);
}

bool PdfFilePrinter::EndDoc() {
  // A document with nothing printed is still one blank page, never an empty file.
  if (!begin()) return false;
  painter_.end();
  if (!file_.commit()) {
    setError(QStringLiteral("Cannot write \"%1\": %2").arg(path_, file_.errorString()));
    return false;
  }
  return true;
}

void PdfFilePrinter::KillDoc() {
  if (hasBegun()) painter_.end();
  file_.cancelWriting();
}

}  // namespace printing
