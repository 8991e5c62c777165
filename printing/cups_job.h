#pragma once

#include <QString>

namespace printing {

// Sends a finished PDF file to a CUPS printer (the default printer when none is named) as
// one job, asking for two-sided printing flipped on the short edge where the printer offers
// it. Returns whether the printer took the job; if not, error says why.
bool sendPdfToPrinter(const QString& pdfPath, const QString& printerName, const QString& title,
                      QString& error);

}  // namespace printing
