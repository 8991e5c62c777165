#pragma once

#include <QString>
#include <optional>

namespace printing {

// What became of a print job handed to CUPS.
struct CupsJob {
  QString printer;        // the printer that took it
  bool twoSided = false;  // whether two-sided short-edge printing was asked for
};

// Sends a finished PDF file to a CUPS printer (the default printer when none is named) as
// one job, asking for two-sided printing flipped on the short edge where the printer offers
// it. Returns the job, or the reason it was refused in error.
std::optional<CupsJob> sendPdfToPrinter(const QString& pdfPath, const QString& printerName,
                                        const QString& title, QString& error);

}  // namespace printing
