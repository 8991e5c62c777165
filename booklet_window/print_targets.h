#pragma once

#include <QString>
#include <memory>

#include "booklet/duplex.h"
#include "printing/cups_job.h"
#include "printing/page_area.h"

namespace printing {
class Printer;
}

// What the booklet window needs to know of a printer before it shows or prints anything.
struct PrinterFacts {
  QString error;  // why nothing can be printed on it; empty when it can
  printing::PageArea area;
  QString paperName;      // the paper the area is on
  booklet::DuplexOffer duplex;  // the edges it turns sheets on; none prints one side only
  booklet::Stacking stacking = booklet::Stacking::Unknown;
};

// The printers the booklet window offers and the jobs it sends to them: the system's print
// scheduler, unless a test puts another in its place.
class PrintTargets {
 public:
  virtual ~PrintTargets() = default;

  // Returns the printers there are and the default one, or why there are none.
  virtual printing::PrinterList printers() = 0;

  // Looks a printer up, on the named paper or, when paper is empty, on its own.
  virtual PrinterFacts describe(const QString& printer, const QString& paper) = 0;

  // Starts a document for one job on the printer; its errorString() says why when the job
  // cannot be made.
  virtual std::unique_ptr<printing::Printer> startJob(const QString& printer, const QString& paper,
                                                      const QString& title,
                                                      const printing::JobOptions& options) = 0;
};

// The printers of the CUPS scheduler.
class SystemPrintTargets : public PrintTargets {
 public:
  printing::PrinterList printers() override;
  PrinterFacts describe(const QString& printer, const QString& paper) override;
  std::unique_ptr<printing::Printer> startJob(const QString& printer, const QString& paper,
                                              const QString& title,
                                              const printing::JobOptions& options) override;
};
