/*
 * Backs every print-target call with a fresh queue opened by printer name. describe reads the
 * queue's error, area, paper, duplex offer and stacking, and startJob hands the queue to a new
 * system-printer job.
 */
#include "booklet_window/print_targets.h"

#include "printing/system_printer.h"

namespace {

std::shared_ptr<printing::PrintQueue> queueOn(const QString& printer, const QString& paper) {
  auto queue = std::make_shared<printing::PrintQueue>(printer);
  // An empty paper leaves the queue on its own paper, and a queue that was not found gets no paper
  // chosen.
  if (queue->found() && !paper.isEmpty()) queue->choosePaper(paper);
  return queue;
}

}  // namespace

printing::PrinterList SystemPrintTargets::printers() { return printing::listPrinters(); }

PrinterFacts SystemPrintTargets::describe(const QString& printer, const QString& paper) {
  const auto queue = queueOn(printer, paper);
  return {queue->errorString(), queue->area(), queue->paperName(), queue->duplexOffer(),
          queue->stacking()};
}

std::unique_ptr<printing::Printer> SystemPrintTargets::startJob(
    const QString& printer, const QString& paper, const QString& title,
    const printing::JobOptions& options) {
  return std::make_unique<printing::SystemPrinter>(queueOn(printer, paper), title, options);
}
