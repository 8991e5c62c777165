/*
 * Turns a finished printer's counts into sentences for the user: cut lines, counted only by a
 * PdfPrinter, then characters in no font. When the PDF printer met a Chinese, Japanese or Korean
 * character that no installed font had, the second sentence ends with advice naming a font
 * package.
 */
#include "printing/losses.h"

#include "printing/pdf_printer.h"

namespace printing {

QStringList lossesOf(const Printer& printer) {
  QStringList said;
  // Any other printer casts to null and reports no cut lines.
  const auto* pdf = dynamic_cast<const PdfPrinter*>(&printer);
  if (const int cut = pdf ? pdf->cutLines() : 0) {
    said << (cut == 1
                 ? QStringLiteral("1 line is wider than its column and is cut at its edge")
                 : QStringLiteral("%1 lines are wider than their column and are cut at its edge")
                       .arg(cut));
  }
  if (const int missing = printer.missingCharacters()) {
    said << (missing == 1
                 ? QStringLiteral("1 character is in no installed font and prints as a blank")
                 : QStringLiteral("%1 characters are in no installed font and print as blanks")
                       .arg(missing)) +
                missingFontAdvice(printer);
  }
  return said;
}

QString missingFontAdvice(const Printer& printer) {
  const auto* pdf = dynamic_cast<const PdfPrinter*>(&printer);
  // For example, 3 missing characters give "3 characters are in no installed font and print as
  // blanks; the package … prints the Chinese, Japanese and Korean ones".
  if (!pdf || !pdf->missedCjk()) return {};
  return QStringLiteral("; the package %1 prints the Chinese, Japanese and Korean ones")
      .arg(QLatin1String(kCjkFontPackage));
}

}  // namespace printing
