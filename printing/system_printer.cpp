/*
 * Builds a PdfPrinter whose PDF goes to a CUPS job for a system print queue, laid out on that
 * queue's area, and reports a paused queue as a status note.
 */
#include "printing/system_printer.h"

namespace printing {

SystemPrinter::SystemPrinter(const QString& printerName, const QString& title)
    // One sheet side: nothing to turn.
    : SystemPrinter(std::make_shared<PrintQueue>(printerName), title, JobOptions{1, false}) {}

SystemPrinter::SystemPrinter(std::shared_ptr<PrintQueue> queue, const QString& title,
                             JobOptions options)
    : PdfPrinter(std::make_unique<CupsJobSink>(queue, title, options), queue->area(), title, false),
      queue_(std::move(queue)) {
  // The queue's error when opened becomes the printer's own error.
  if (!queue_->errorString().isEmpty()) setError(queue_->errorString());
}

QString SystemPrinter::statusNote() const {
  // A queue that is not paused gives an empty note.
  if (!queue_->paused()) return {};
  return QStringLiteral(
             "The printer \"%1\" is paused: the job waits in its queue until it is "
             "resumed")
      .arg(queue_->name());
}

}  // namespace printing
