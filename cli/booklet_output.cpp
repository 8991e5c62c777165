#include "cli/booklet_output.h"

#include <unistd.h>
#include <QFileInfo>

#include <chrono>
#include <memory>

#include "booklet/book.h"
#include "booklet/signatures.h"
#include "cli/pdf_file_sink.h"
#include "cli/text_output.h"
#include "printing/sheet_printing.h"
#include "printing/system_printer.h"
#include "textfile/stop_request.h"

namespace cli {
namespace {

// Shows how far the booklet is, on a terminal, once it has taken more than a second.
class Progress {
 public:
  explicit Progress(std::ostream& err) : err_(err), shown_(isatty(STDERR_FILENO)) {}
  ~Progress() {
    if (drawn_) err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  }

  void at(int done, int total) {
    if (!shown_ || done >= total) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) {
      return;
    }
    last_ = now;
    const std::string line =
        "foliora-print: sheet side " + std::to_string(done + 1) + " of " + std::to_string(total);
    width_ = std::max(width_, line.size());
    err_ << '\r' << line << std::flush;
    drawn_ = true;
  }

 private:
  std::ostream& err_;
  bool shown_;
  bool drawn_ = false;
  std::size_t width_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_ = start_;
};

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

// Says how many lines were cut and how many characters no font could show.
void reportLosses(const printing::PdfPrinter& printer, std::ostream& err) {
  if (const int cut = printer.cutLines()) {
    err << "foliora-print: "
        << (cut == 1 ? std::string("1 line is wider than its column and is")
                     : std::to_string(cut) + " lines are wider than their column and are")
        << " cut at its edge\n";
  }
  if (const int missing = printer.missingCharacters()) {
    err << "foliora-print: "
        << (missing == 1 ? std::string("1 character is in no installed font and prints as a blank")
                         : std::to_string(missing) +
                               " characters are in no installed font and print as blanks")
        << '\n';
  }
}

// Suggests signatures when a booklet of the stack is too thick to fold flat; the output
// stays as asked.
void adviseOnThickness(const booklet::Book& book, std::ostream& err) {
  constexpr long long kFlatSheets = 20;
  constexpr int kSuggestedSheets = 5;
  const long long sheets =
      booklet::signatureOf(1, book.pageCount(), book.sheetsPerSignature()).pageCount /
      booklet::kPagesPerSheet;
  if (sheets <= kFlatSheets) return;
  err << "foliora-print: a booklet of " << sheets << " sheets will not fold flat; "
      << "--sheets-per-signature " << kSuggestedSheets << " makes booklets of " << kSuggestedSheets
      << " sheets\n";
}

bool printWhole(printing::PdfPrinter& printer, booklet::Book& book, const CommandLine& request,
                std::ostream& err) {
  const QList<int> pages = printing::sheetSideOrder(book.pageCount(), sidesOf(request.sides),
                                                    request.reversed, book.sheetsPerSignature());
  bool printed = false;
  bool changed = false;
  {
    Progress progress(err);
    printed = printing::printBooklet(printer, book, pages, printing::PrintFont(),
                                     [&](int done, int total) {
                                       progress.at(done, total);
                                       // Pages are read from the book as they print.
                                       changed = book.changedOnDisk();
                                       return textfile::stopRequested() == 0 && !changed;
                                     });
  }
  reportLosses(printer, err);
  if (changed) {
    err << "foliora-print: \"" << book.bookFilePath()
        << "\" changed while it was printed; the booklet was abandoned\n";
  } else if (!printed) {
    err << "foliora-print: " << printer.errorString().toStdString() << '\n';
  }
  return printed;
}

}  // namespace

int runBookletRequest(const CommandLine& request, std::ostream& err) {
  std::optional<printing::PageArea> paper;
  std::shared_ptr<printing::PrintQueue> queue;
  if (request.mode == CommandLine::Mode::Pdf) {
    paper = printing::paperNamed(request.paper.empty() ? "A4" : request.paper);
    if (!paper) {
      err << "foliora-print: --paper: \"" << request.paper << "\" is not a paper size\n";
      return 1;
    }
  } else {
    // The printer must be there before any of the document is made.
    queue = std::make_shared<printing::PrintQueue>(QString::fromStdString(request.printer));
    if (!queue->found()) {
      err << "foliora-print: " << queue->errorString().toStdString() << '\n';
      return 1;
    }
  }

  SpooledInput input;
  booklet::Book book;
  if (!loadRequestedBook(request, input, book, err)) return 1;
  adviseOnThickness(book, err);
  const QString title = request.bookPath == kStandardStream
                            ? QStringLiteral("standard input")
                            : QFileInfo(QString::fromStdString(request.bookPath)).fileName();

  if (request.mode == CommandLine::Mode::Pdf) {
    auto file = std::make_unique<PdfFileSink>(QString::fromStdString(request.pdfPath));
    if (!file->isOpen()) {
      err << "foliora-print: " << file->errorString().toStdString() << '\n';
      return 1;
    }
    if (!file->notice().empty()) err << "foliora-print: " << file->notice() << '\n';
    printing::PdfPrinter printer(std::move(file), *paper, title);
    return printWhole(printer, book, request, err) ? 0 : 1;
  }

  printing::SystemPrinter printer(queue, title);
  if (!printWhole(printer, book, request, err)) return 1;
  if (const QString note = printer.statusNote(); !note.isEmpty()) {
    err << "foliora-print: " << note.toStdString() << '\n';
  }
  return 0;
}

}  // namespace cli
