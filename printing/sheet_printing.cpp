#include "printing/sheet_printing.h"

#include <algorithm>

#include "booklet/book.h"
#include "printing/printer.h"
#include "printing/sheet_side_decoder.h"
#include "textfile/entry_text.h"

namespace printing {
namespace {

// Where the two columns and the rows stand, in units of Fac twips.
constexpr double kLeftColumn = 1;
constexpr double kRightColumn = 35;
constexpr double kVertOffset = 1;
constexpr double kFac = 250;
constexpr int kRows = booklet::kRowsPerPage;

std::vector<booklet::Entry> rowsOf(std::span<const booklet::Entry> entries) {
  return {entries.begin(), entries.end()};
}

const booklet::Entry* rowOf(const std::vector<booklet::Entry>& column, int row) {
  return row < int(column.size()) ? &column[std::size_t(row)] : nullptr;
}

// The x beyond which a column's text would run into the next column or off the paper.
double columnEdge(Printer& printer, double column) {
  return column == kLeftColumn ? kFac * kRightColumn : printer.ScaleWidth();
}

}  // namespace

SheetSide currentSheetSide(const booklet::Book& book) {
  return {rowsOf(book.pageList(booklet::Side::Left)), rowsOf(book.pageList(booklet::Side::Right))};
}

QString printedText(const booklet::Entry& row) {
  return textfile::withControlPictures(textfile::decodeText(row.text()));
}

namespace {

void placeText(Printer& printer, double ThisX, double ThisY, double VertOffset, double Fac,
               const QString& ThisFont, float ThisSize, bool ThisBold) {
  printer.FontSize(ThisSize);
  printer.FontName(ThisFont);
  printer.FontBold(ThisBold);
  printer.CurrentX(Fac * ThisX);
  printer.CurrentY(Fac * (VertOffset + ThisY));
}

}  // namespace

void PrtText(Printer& printer, const QString& ThisText, double ThisX, double ThisY,
             double VertOffset, double Fac, const QString& ThisFont, float ThisSize,
             bool ThisBold) {
  placeText(printer, ThisX, ThisY, VertOffset, Fac, ThisFont, ThisSize, ThisBold);
  printer.Print(ThisText);
}

void PrtAsciiText(Printer& printer, std::string_view ThisAsciiText, double ThisX, double ThisY,
                  double VertOffset, double Fac, const QString& ThisFont, float ThisSize,
                  bool ThisBold) {
  placeText(printer, ThisX, ThisY, VertOffset, Fac, ThisFont, ThisSize, ThisBold);
  printer.PrintAscii(ThisAsciiText);
}

int countCutLines(Printer& printer, const SheetSide& side, const PrintFont& font) {
  int cut = 0;
  for (int row = 0; row < kRows; ++row) {
    for (const double column : {kLeftColumn, kRightColumn}) {
      const booklet::Entry* entry = rowOf(column == kLeftColumn ? side.left : side.right, row);
      if (!entry || entry->empty()) continue;
      const double width = printer.TextWidth(printedText(*entry), font.name, font.size, true);
      if (kFac * column + width > columnEdge(printer, column)) ++cut;
    }
  }
  return cut;
}

void readRow(const SheetSide& side, int column, int row, ReadRows& rows,
             std::size_t longestDecoded) {
  using Form = ReadRows::Form;
  ReadRows::Row& read = rows.columns[std::size_t(column)][std::size_t(row)];
  const booklet::Entry* entry = rowOf(column == 0 ? side.left : side.right, row);
  if (!entry || entry->empty()) {
    read.form = Form::Blank;
  } else if (entry->text().size() > longestDecoded) {
    read.form = Form::Unread;
  } else if (textfile::isPrintableAscii(entry->text())) {
    read.form = Form::Ascii;
  } else if (textfile::decodePlainUtf8(entry->text(), read.units)) {
    read.form = Form::Units;
  } else {
    read.form = Form::Unread;
  }
}

void readRows(const SheetSide& side, ReadRows& rows) {
  for (const int column : {0, 1}) {
    for (int row = 0; row < kRows; ++row) readRow(side, column, row, rows);
  }
}

bool printSheetSide(Printer& printer, const SheetSide& side, const PrintFont& font,
                    const std::function<void(int row)>& beforeRow) {
  ReadRows rows;
  readRows(side, rows);
  return printSheetSide(printer, side, rows, font, beforeRow);
}

bool printSheetSide(Printer& printer, const SheetSide& side, const ReadRows& rows,
                    const PrintFont& font, const std::function<void(int row)>& beforeRow) {
  using Form = ReadRows::Form;
  for (int row = 0; row < kRows; ++row) {
    if (beforeRow) beforeRow(row);
    for (const double column : {kLeftColumn, kRightColumn}) {
      const bool left = column == kLeftColumn;
      const ReadRows::Row& read = rows.columns[left ? 0 : 1][std::size_t(row)];
      if (read.form == Form::Blank) continue;
      const booklet::Entry& entry = *rowOf(left ? side.left : side.right, row);
      printer.ClipRight(columnEdge(printer, column));
      if (read.form == Form::Ascii ||
          (read.form == Form::Unread && textfile::isPrintableAscii(entry.text()))) {
        PrtAsciiText(printer, entry.text(), column, row, kVertOffset, kFac, font.name, font.size,
                     true);
      } else if (read.form == Form::Units) {
        const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(read.units.data()),
                                                  qsizetype(read.units.size()));
        PrtText(printer, text, column, row, kVertOffset, kFac, font.name, font.size, true);
      } else {
        PrtText(printer, printedText(entry), column, row, kVertOffset, kFac, font.name, font.size,
                true);
      }
      if (!printer.errorString().isEmpty()) return false;
    }
  }
  return true;
}

bool printBooklet(Printer& printer, const booklet::Book& book, const std::vector<long long>& pages,
                  const PrintFont& font, const std::function<bool(int, int)>& beforeSide) {
  bool stopped = false;
  // The sides to come are offered to be read ahead, as far as there is room; a side that
  // found none is read when it is printed.
  SheetSideDecoder decoder;
  std::size_t offered = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (beforeSide && !beforeSide(int(i), int(pages.size()))) {
      stopped = true;
      break;
    }
    if (i > 0 && !printer.NewPage()) break;
    while (offered < pages.size() && decoder.hasRoom(offered)) {
      decoder.offer(offered, book.sheetSideOf(pages[offered]));
      ++offered;
    }
    if (offered == i) {
      // No room was found for this side: it is read here and now.
      ++offered;
      if (!printSheetSide(printer, book.sheetSideOf(pages[i]), font)) break;
      continue;
    }
    const auto [side, rows] = decoder.take(i);
    const bool printed = printSheetSide(printer, side, rows, font);
    decoder.release(i);
    if (!printed) break;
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
