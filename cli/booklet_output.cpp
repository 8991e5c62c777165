#include "cli/booklet_output.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <memory>

#include "booklet/book.h"
#include "cli/text_output.h"
#include "printing/cups_job.h"
#include "printing/pdf_file_printer.h"
#include "printing/sheet_printing.h"

namespace cli {
namespace {

printing::Sides sidesOf(CommandLine::Sides sides) {
  switch (sides) {
    case CommandLine::Sides::Fronts:
      return printing::Sides::Fronts;
    case CommandLine::Sides::Backs:
      return printing::Sides::Backs;
    case CommandLine::Sides::All:
      break;
  }
  return printing::Sides::All;
}

// Finds a paper size by its name ("A4", "Letter"), in any letter case.
std::optional<QPageSize> paperNamed(const std::string& name) {
  const QString wanted = QString::fromStdString(name);
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
    if (QPageSize::key(size.id()).compare(wanted, Qt::CaseInsensitive) == 0) return size;
  }
  return std::nullopt;
}

// The default printer's own paper, or A4 where that cannot be told.
QPageSize printerPaper(const std::string& printer) {
  const QPrinterInfo info = printer.empty()
                                ? QPrinterInfo::defaultPrinter()
                                : QPrinterInfo::printerInfo(QString::fromStdString(printer));
  const QPageSize size = info.isNull() ? QPageSize() : info.defaultPageSize();
  return size.isValid() ? size : QPageSize(QPageSize::A4);
}

bool writePdf(booklet::Book& book, const QString& path, const QPageSize& paper,
              const CommandLine& request, std::ostream& err) {
  printing::PdfFilePrinter printer(path, paper);
  const printing::PrintFont font;
  const QList<int> pages =
      printing::sheetSideOrder(book.pageCount(), sidesOf(request.sides), request.reversed);
  if (printer.errorString().isEmpty()) {
    if (const int cut = printing::countBookletCutLines(printer, book, pages, font)) {
      err << "foliora-print: "
          << (cut == 1 ? std::string("1 line is wider than its column and is")
                       : std::to_string(cut) + " lines are wider than their column and are")
          << " cut at its edge\n";
    }
  }
  if (!printing::printBooklet(printer, book, pages, font)) {
    err << "foliora-print: " << printer.errorString().toStdString() << '\n';
    return false;
  }
  return true;
}

}  // namespace

int runBookletRequest(const CommandLine& request, std::ostream& err) {
  std::optional<QPageSize> paper;
  if (request.mode == CommandLine::Mode::Pdf) {
    paper = request.paper.empty() ? QPageSize(QPageSize::A4) : paperNamed(request.paper);
    if (!paper) {
      err << "foliora-print: --paper: \"" << request.paper << "\" is not a paper size\n";
      return 1;
    }
  }

  booklet::Book book;
  if (!loadRequestedBook(request, book, err)) return 1;

  if (request.mode == CommandLine::Mode::Pdf) {
    return writePdf(book, QString::fromStdString(request.pdfPath), *paper, request, err) ? 0 : 1;
  }

  // The printer gets the very document --pdf writes, as one job.
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("booklet.pdf"));
  if (!folder.isValid() || !writePdf(book, pdf, printerPaper(request.printer), request, err)) {
    if (!folder.isValid()) err << "foliora-print: cannot make a temporary folder\n";
    return 1;
  }
  QString error;
  const QString title = QFileInfo(QString::fromStdString(request.bookPath)).fileName();
  if (!printing::sendPdfToPrinter(pdf, QString::fromStdString(request.printer), title, error)) {
    err << "foliora-print: " << error.toStdString() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace cli
