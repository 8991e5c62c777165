#include "printing/sheet_printing.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>

#include "booklet/book.h"
#include "booklet/twips.h"
#include "printing/bidi_line.h"
#include "printing/font_catalog.h"
#include "printing/printer.h"
#include "printing/worker_thread.h"
#include "textfile/entry_text.h"

namespace printing {
namespace {

// Where the rows stand, in units of Fac twips; the columns stand where the geometry says.
constexpr double kVertOffset = 1;
constexpr double kFac = 250;
constexpr int kRows = booklet::kRowsPerPage;

std::vector<booklet::Entry> rowsOf(std::span<const booklet::Entry> entries) {
  return {entries.begin(), entries.end()};
}

const booklet::Entry* rowOf(const std::vector<booklet::Entry>& column, int row) {
  return row < int(column.size()) ? &column[std::size_t(row)] : nullptr;
}

// Where a column's text starts and where it is cut, in twips.
struct Column {
  double start;
  double edge;
};

Column columnOf(const SheetGeometry& geometry, bool left) {
  return left ? Column{geometry.leftStart, geometry.leftEdge}
              : Column{geometry.rightStart, geometry.rightEdge};
}

// The most bytes of a line that can change what prints of it in the geometry's columns, so
// that no more of a longer line need be read. The layout looks at no more than
// FontCatalog::mostUnitsLaidOut UTF-16 units of a line and a cluster of marks past them
// (17 characters of two units), and no unit takes more than nine bytes (a Hangul syllable
// composed of three jamo of three bytes); twice that leaves room to spare. A longer line is
// cut, and prints as before up to its edge; only a run of marks or jamo longer than the
// column's units many times over, across the end of what is read, could compose otherwise.
std::size_t longestPrintedRow(const SheetGeometry& geometry, const PrintFont& font) {
  constexpr double kTwipsPerPoint = booklet::kTwipsPerInch / 72.0;
  constexpr std::size_t kUnitsPast = 64;
  constexpr std::size_t kBytesPerUnit = 2 * 9;
  const double widest =
      std::max(geometry.leftEdge - geometry.leftStart, geometry.rightEdge - geometry.rightStart) /
      kTwipsPerPoint;
  return kBytesPerUnit * (FontCatalog::mostUnitsLaidOut(widest, font.size) + kUnitsPast);
}

}  // namespace

SheetSide currentSheetSide(const booklet::Book& book) {
  return {rowsOf(book.pageList(booklet::Side::Left)), rowsOf(book.pageList(booklet::Side::Right))};
}

QString printedText(const booklet::Entry& row) {
  using textfile::TextEncoding;
  const std::string_view text = row.text();
  // The start of a long line reads as the whole line does.
  switch (row.part()) {
    case booklet::LinePart::StartOfUtf8:
      return textfile::withControlPictures(textfile::decodeText(text, TextEncoding::Utf8));
    case booklet::LinePart::StartOfNonUtf8:
      return textfile::withControlPictures(textfile::decodeText(text, TextEncoding::Windows1252));
    case booklet::LinePart::Whole:
      break;
  }
  return textfile::withControlPictures(textfile::decodeText(text));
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

namespace {

// Prints a row of UTF-8 that the printer did not take as it is, decoded, or as printedText
// reads it where it does not decode as plain characters.
void printDecoded(Printer& printer, const booklet::Entry& entry) {
  std::u16string units;
  if (!textfile::decodePlainUtf8(entry.text(), units)) {
    printer.Print(printedText(entry));
    return;
  }
  const QString text = QString::fromRawData(reinterpret_cast<const QChar*>(units.data()),
                                            qsizetype(units.size()));
  if (needsBidi(units)) {
    printer.Print(text);
  } else {
    printer.PrintLeftToRight(text);
  }
}

// Prints row `row` of both columns of a sheet side, each cut at its edge.
bool printRow(Printer& printer, const SheetSide& side, const ReadRows& rows,
              const PrintFont& font, const SheetGeometry& geometry, int row) {
  using Form = ReadRows::Form;
  for (const bool left : {true, false}) {
    const Form form = rows.columns[left ? 0 : 1][std::size_t(row)];
    if (form == Form::Blank) continue;
    const booklet::Entry& entry = *rowOf(left ? side.left : side.right, row);
    const Column column = columnOf(geometry, left);
    const double x = column.start / kFac;
    printer.ClipRight(column.edge);
    if (form == Form::Ascii) {
      PrtAsciiText(printer, entry.text(), x, row, kVertOffset, kFac, font.name, font.size, true);
    } else if (form == Form::Utf8) {
      placeText(printer, x, row, kVertOffset, kFac, font.name, font.size, true);
      if (!printer.PrintPlainUtf8(entry.text()) && printer.errorString().isEmpty()) {
        printDecoded(printer, entry);
      }
    } else {
      PrtText(printer, printedText(entry), x, row, kVertOffset, kFac, font.name, font.size, true);
    }
    if (!printer.errorString().isEmpty()) return false;
  }
  return true;
}

// The sheet sides of a batch of pages and their rows, read together.
struct SideBatch {
  std::vector<SheetSide> sides;
  std::vector<ReadRows> rows;
  bool read = false;
};

void readBatch(const booklet::Book& book, std::span<const long long> pages,
               std::size_t longestRow, SideBatch& batch) {
  book.readAhead(pages, longestRow);
  batch.sides.resize(pages.size());
  batch.rows.resize(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    batch.sides[i] = book.sheetSideOf(pages[i], longestRow);
    readRows(batch.sides[i], batch.rows[i]);
  }
  batch.read = true;
}

// readBatch on the helper thread, which must not throw: a batch it could not read for want
// of memory is left unread, for the printing thread to read, or to fail on, itself.
void tryReadBatch(const booklet::Book& book, std::span<const long long> pages,
                  std::size_t longestRow, SideBatch& batch) {
  try {
    readBatch(book, pages, longestRow, batch);
  } catch (const std::bad_alloc&) {
    batch.read = false;
  }
}

// The batch being read ahead on the helper thread, withdrawn however printing ends: it
// reads into the batches and the book of the printing.
struct ReadingAhead {
  WorkerThread* worker = nullptr;
  bool inHand = false;
  WorkerThread::Ticket ticket = 0;
  ~ReadingAhead() {
    if (inHand) worker->withdraw(ticket);
  }
};

}  // namespace

SheetFrame frameOf(Printer& printer) {
  return {printer.ScaleWidth(), printer.ScaleHeight(), printer.FoldX()};
}

SheetGeometry prepareSheets(Printer& printer, const booklet::Binding& binding) {
  const SheetGeometry geometry = sheetGeometry(frameOf(printer), binding);
  printer.SetSheetScale(geometry.scale);
  return geometry;
}

int countCutLines(Printer& printer, const SheetSide& side, const PrintFont& font) {
  const SheetGeometry geometry = sheetGeometry(frameOf(printer));
  int cut = 0;
  for (int row = 0; row < kRows; ++row) {
    for (const bool left : {true, false}) {
      const booklet::Entry* entry = rowOf(left ? side.left : side.right, row);
      if (!entry || entry->empty()) continue;
      // Only the start of a line far wider than any column was read.
      if (entry->part() != booklet::LinePart::Whole) {
        ++cut;
        continue;
      }
      const double width = printer.TextWidth(printedText(*entry), font.name, font.size, true);
      const Column column = columnOf(geometry, left);
      if (column.start + width > column.edge) ++cut;
    }
  }
  return cut;
}

namespace {

// Sorts row `row` of a column (0 for the left one, 1 for the right) of a sheet side.
ReadRows::Form formOf(const SheetSide& side, int column, int row) {
  using Form = ReadRows::Form;
  const booklet::Entry* entry = rowOf(column == 0 ? side.left : side.right, row);
  if (!entry || entry->empty()) return Form::Blank;
  if (textfile::isPrintableAscii(entry->text())) return Form::Ascii;
  return entry->part() == booklet::LinePart::StartOfNonUtf8 ? Form::Unread : Form::Utf8;
}

}  // namespace

void readRows(const SheetSide& side, ReadRows& rows) {
  for (int row = 0; row < kRows; ++row) {
    for (const int column : {0, 1}) {
      rows.columns[std::size_t(column)][std::size_t(row)] = formOf(side, column, row);
    }
  }
}

bool printSheetSide(Printer& printer, const SheetSide& side, const PrintFont& font,
                    const std::function<void(int row)>& beforeRow) {
  const SheetGeometry geometry = prepareSheets(printer);
  ReadRows rows;
  readRows(side, rows);
  for (int row = 0; row < kRows; ++row) {
    if (beforeRow) beforeRow(row);
    if (!printRow(printer, side, rows, font, geometry, row)) return false;
  }
  return true;
}

bool printSheetSide(Printer& printer, const SheetSide& side, const ReadRows& rows,
                    const PrintFont& font, const SheetGeometry& geometry) {
  for (int row = 0; row < kRows; ++row) {
    if (!printRow(printer, side, rows, font, geometry, row)) return false;
  }
  return true;
}

void drawBindingMarks(Printer& printer, const SheetGeometry& geometry,
                      const booklet::SheetInSignature& sheet, bool front) {
  // The fold line stays in the margin above the first row and below the last.
  constexpr double kFoldLine = 200;
  constexpr double kRowsEnd = 9250;
  printer.DashedLine(geometry.fold, 0, geometry.fold, kFoldLine);
  if (geometry.height - kFoldLine > kRowsEnd) {
    printer.DashedLine(geometry.fold, geometry.height - kFoldLine, geometry.fold, geometry.height);
  }
  if (!front || sheet.index != 0) return;
  // On the folded signature's spine the marks of a stack in order make a diagonal; they
  // start below the fold line, at the first row.
  constexpr double kMarkWidth = 144;
  constexpr double kMarkHeight = 360;
  constexpr double kFirstRow = 250;
  const auto places =
      static_cast<long long>(std::max(1.0, (geometry.height - kFirstRow) / kMarkHeight));
  const double top = kFirstRow + kMarkHeight * static_cast<double>(sheet.signature % places);
  printer.FillBox(geometry.fold - kMarkWidth / 2, top, kMarkWidth, kMarkHeight);
}

bool printBooklet(Printer& printer, const booklet::Book& book, const std::vector<long long>& pages,
                  const PrintFont& font, const std::function<bool(int, int)>& beforeSide,
                  const booklet::Binding& binding) {
  const SheetGeometry plain = prepareSheets(printer, binding);
  const std::size_t longestRow = longestPrintedRow(plain, font);
  const auto geometryOf = [&](long long page) {
    if (binding.creepMm == 0) return asBound(plain, binding);
    return asBound(
        withCreep(plain, booklet::creepOf(binding, booklet::sheetInSignature(
                                                       page, book.pageCount(),
                                                       book.sheetsPerSignature()))),
        binding);
  };
  const auto print = [&](long long page, const SheetSide& side, const ReadRows& rows) {
    const SheetGeometry geometry = geometryOf(page);
    if (binding.marks) {
      drawBindingMarks(printer, geometry,
                       booklet::sheetInSignature(page, book.pageCount(), book.sheetsPerSignature()),
                       page % 2 == 1);
    }
    return printSheetSide(printer, side, rows, font, geometry);
  };
  bool stopped = false;
  // The sheet sides are read a batch at a time, the next batch on the document's helper
  // thread while this one prints. A document of one batch, such as the preview's sheet, is
  // read here: there is nothing to print meanwhile.
  std::array<SideBatch, 2> batches;
  ReadingAhead ahead;  // withdrawn before the batches go
  bool nearEndSaid = false;
  if (pages.size() > kSheetSidesPerRead) ahead.worker = printer.workerThread();
  const auto pagesOfBatch = [&](std::size_t first) {
    return std::span(pages).subspan(first, std::min(kSheetSidesPerRead, pages.size() - first));
  };
  const auto batchAt = [&](std::size_t first) -> SideBatch& {
    return batches[(first / kSheetSidesPerRead) % batches.size()];
  };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (beforeSide && !beforeSide(int(i), int(pages.size()))) {
      stopped = true;
      break;
    }
    if (i > 0 && !printer.NewPage()) break;
    if (i % kSheetSidesPerRead == 0) {
      // The last eighth of a long document leaves the helper thread time to make the fonts.
      if (ahead.worker && !nearEndSaid && pages.size() - i <= pages.size() / 8) {
        printer.NearEnd();
        nearEndSaid = true;
      }
      SideBatch& batch = batchAt(i);
      if (ahead.inHand) {
        ahead.worker->finish(ahead.ticket);
        ahead.inHand = false;
      }
      if (!batch.read) readBatch(book, pagesOfBatch(i), longestRow, batch);
      batch.read = false;  // for the next batch that takes its place
      const std::size_t next = i + kSheetSidesPerRead;
      if (ahead.worker && next < pages.size()) {
        ahead.ticket = ahead.worker->handOver([&, next] {
          tryReadBatch(book, pagesOfBatch(next), longestRow, batchAt(next));
        });
        ahead.inHand = true;
      }
    }
    const SideBatch& batch = batchAt(i);
    const std::size_t at = i % kSheetSidesPerRead;
    if (!print(pages[i], batch.sides[at], batch.rows[at])) break;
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
