#include "printing/sheet_printing.h"

#include <algorithm>

#include "booklet/book.h"
#include "booklet/numbers.h"
#include "booklet/signatures.h"
#include "printing/printer.h"
#include "textfile/entry_text.h"

namespace printing {
namespace {

// Where the two columns and the rows stand, in units of Fac twips.
constexpr double kLeftColumn = 1;
constexpr double kRightColumn = 35;
constexpr double kVertOffset = 1;
constexpr double kFac = 250;
constexpr int kRows = booklet::kRowsPerPage;

QStringList decoded(std::span<const booklet::Entry> entries) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(entries.size()));
  for (const booklet::Entry& entry : entries) {
    texts << textfile::withControlPictures(textfile::decodeText(entry.text()));
  }
  return texts;
}

QString rowOf(const QStringList& column, int row) {
  return row < column.size() ? column[row] : QString();
}

// The x beyond which a column's text would run into the next column or off the paper.
double columnEdge(Printer& printer, double column) {
  return column == kLeftColumn ? kFac * kRightColumn : printer.ScaleWidth();
}

}  // namespace

SheetSide currentSheetSide(const booklet::Book& book) {
  return {decoded(book.pageList(booklet::Side::Left)),
          decoded(book.pageList(booklet::Side::Right))};
}

void PrtText(Printer& printer, const QString& ThisText, double ThisX, double ThisY,
             double VertOffset, double Fac, const QString& ThisFont, float ThisSize,
             bool ThisBold) {
  printer.FontSize(ThisSize);
  printer.FontName(ThisFont);
  printer.FontBold(ThisBold);
  printer.CurrentX(Fac * ThisX);
  printer.CurrentY(Fac * (VertOffset + ThisY));
  printer.Print(ThisText);
}

int countCutLines(Printer& printer, const SheetSide& side, const PrintFont& font) {
  int cut = 0;
  for (int row = 0; row < kRows; ++row) {
    for (const double column : {kLeftColumn, kRightColumn}) {
      const QString text = rowOf(column == kLeftColumn ? side.left : side.right, row);
      if (text.isEmpty()) continue;
      const double end = kFac * column + printer.TextWidth(text, font.name, font.size, true);
      if (end > columnEdge(printer, column)) ++cut;
    }
  }
  return cut;
}

bool printSheetSide(Printer& printer, const SheetSide& side, const PrintFont& font,
                    const std::function<void(int row)>& beforeRow) {
  for (int row = 0; row < kRows; ++row) {
    if (beforeRow) beforeRow(row);
    for (const double column : {kLeftColumn, kRightColumn}) {
      const QString text = rowOf(column == kLeftColumn ? side.left : side.right, row);
      if (text.isEmpty()) continue;
      printer.ClipRight(columnEdge(printer, column));
      PrtText(printer, text, column, row, kVertOffset, kFac, font.name, font.size, true);
      if (!printer.errorString().isEmpty()) return false;
    }
  }
  return true;
}

QList<int> sheetSideOrder(long long totalPages, Sides sides, bool reversed,
                          int sheetsPerSignature) {
  QList<int> pages;
  for (long long first = 1; first <= totalPages;) {
    const auto signature = booklet::signatureOf(first, totalPages, sheetsPerSignature);
    const long long firstPage = signature.firstPage;
    for (long long page = firstPage; page < firstPage + signature.pageCount / 2; ++page) {
      const bool front = page % 2 == 1;
      if (sides == Sides::All || (sides == Sides::Fronts) == front) pages << int(page);
    }
    first = firstPage + signature.pageCount;
  }
  if (reversed) std::reverse(pages.begin(), pages.end());
  return pages;
}

long long sheetCount(long long totalPages) { return totalPages / booklet::kPagesPerSheet; }

QList<int> sheetSidesToPrint(long long totalPages, const BookletChoice& choice) {
  const QList<int> all = sheetSideOrder(totalPages, Sides::All, false, choice.sheetsPerSignature);
  QList<int> pages;
  for (qsizetype i = 0; i < all.size(); ++i) {
    const long long sheet = i / 2 + 1;
    if (choice.sheets && (sheet < choice.sheets->first || sheet > choice.sheets->last)) continue;
    const bool front = i % 2 == 0;
    if (choice.sides == Sides::All || (choice.sides == Sides::Fronts) == front) pages << all[i];
  }
  if (choice.reversed) std::reverse(pages.begin(), pages.end());
  return pages;
}

namespace {

SheetSide sheetSideOf(booklet::Book& book, int page) {
  book.setPageField(booklet::plainForm(page));
  book.PagesShow();
  return currentSheetSide(book);
}

}  // namespace

bool printBooklet(Printer& printer, booklet::Book& book, const QList<int>& pages,
                  const PrintFont& font, const std::function<bool(int, int)>& beforeSide) {
  bool stopped = false;
  for (qsizetype i = 0; i < pages.size(); ++i) {
    if (beforeSide && !beforeSide(int(i), int(pages.size()))) {
      stopped = true;
      break;
    }
    if (i > 0 && !printer.NewPage()) break;
    if (!printSheetSide(printer, sheetSideOf(book, pages[i]), font)) break;
  }
  // Once more before the document is handed over, which cannot be taken back.
  if (!stopped && beforeSide && printer.errorString().isEmpty() &&
      !beforeSide(int(pages.size()), int(pages.size()))) {
    stopped = true;
  }
  if (!stopped && printer.errorString().isEmpty() && printer.EndDoc()) return true;
  printer.KillDoc();
  return false;
}

}  // namespace printing
