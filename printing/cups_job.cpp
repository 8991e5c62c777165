#include "printing/cups_job.h"

#include <cups/cups.h>

namespace printing {

bool sendPdfToPrinter(const QString& pdfPath, const QString& printerName, const QString& title,
                      QString& error) {
  cups_dest_t* dests = nullptr;
  const int destCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  const QByteArray wanted = printerName.toLocal8Bit();
  cups_dest_t* dest =
      cupsGetDest(printerName.isEmpty() ? nullptr : wanted.constData(), nullptr, destCount, dests);
  if (!dest) {
    error = printerName.isEmpty() ? QStringLiteral("No default printer is set up")
                                  : QStringLiteral("No printer is named \"%1\"").arg(printerName);
    cupsFreeDests(destCount, dests);
    return false;
  }

  int optionCount = 0;
  cups_option_t* options = nullptr;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    if (cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_SIDES,
                               CUPS_SIDES_TWO_SIDED_LANDSCAPE)) {
      optionCount =
          cupsAddOption(CUPS_SIDES, CUPS_SIDES_TWO_SIDED_LANDSCAPE, optionCount, &options);
    }
    cupsFreeDestInfo(info);
  }

  const int jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, pdfPath.toLocal8Bit().constData(),
                                   title.toUtf8().constData(), optionCount, options);
  if (jobId == 0) {
    error = QStringLiteral("The printer \"%1\" refused the job: %2")
                .arg(QString::fromLocal8Bit(dest->name), QString::fromUtf8(cupsLastErrorString()));
  }
  cupsFreeOptions(optionCount, options);
  cupsFreeDests(destCount, dests);
  return jobId != 0;
}

}  // namespace printing
