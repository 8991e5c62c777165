#include "cli/booklet_output.h"

#include <unistd.h>
#include <QFileInfo>

#include <chrono>
#include <filesystem>
#include <memory>

#include "booklet/book.h"
#include "booklet/print_order.h"
#include "booklet/signatures.h"
#include "cli/text_output.h"
#include "cli/two_sided_output.h"
#include "printing/booklet_job.h"
#include "printing/font_list_loading.h"
#include "printing/pdf_file_sink.h"
#include "printing/row_measure.h"
#include "printing/sheet_printing.h"
#include "printing/system_printer.h"
#include "textfile/stop_request.h"

namespace cli {
namespace {

// The book's size before it is read, when it is a file that tells it.
std::optional<std::uintmax_t> sizeBeforeReading(const std::string& bookPath) {
  if (bookPath == kStandardStream) return std::nullopt;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(bookPath, error);
  if (error) return std::nullopt;
  return size;
}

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

// Reads --sheets against the laid-out book; says why when it does not fit.
std::optional<booklet::BookletChoice> choiceOf(const CommandLine& request, bool reversed,
                                               const booklet::Book& book, std::ostream& err) {
  booklet::BookletChoice choice{request.sides, reversed, std::nullopt, book.sheetsPerSignature(),
                                request.binding};
  const auto range =
      booklet::parseSheetRange(request.sheets, booklet::sheetCount(book.pageCount()));
  if (const auto* bad = std::get_if<booklet::ChoiceError>(&range)) {
    err << "foliora-print: --sheets: " << bad->message << '\n';
    return std::nullopt;
  }
  choice.sheets = std::get<std::optional<booklet::SheetRange>>(range);
  return choice;
}

// Makes the booklet in the printer and says what came of it.
bool printWhole(printing::PdfPrinter& printer, const booklet::Book& book,
                const booklet::BookletChoice& choice, bool turnBacks, std::ostream& err) {
  // Whether the binding fits is known from the paper, before anything is made.
  if (const auto refusal = printing::bindingRefusal(printing::frameOf(printer), choice.binding)) {
    err << "foliora-print: --" << refusal->setting << ": " << refusal->message << '\n';
    printer.KillDoc();
    return false;
  }
  printing::BookletJob job(book, choice);
  if (turnBacks) {
    printer.turnPages(
        [&](long long i) { return booklet::isBackSide(job.pages()[std::size_t(i)]); });
  }
  printing::BookletJobResult result;
  {
    Progress progress(err);
    result = job.run(printer, [&](int done, int total) {
      progress.at(done, total);
      if (textfile::stopRequested() != 0) job.cancel();
    });
  }
  for (const QString& sentence : result.said()) {
    err << "foliora-print: " << sentence.toStdString() << '\n';
  }
  return result.done();
}

}  // namespace

std::shared_ptr<const booklet::RowMeasure> textRowMeasure(const CommandLine& request,
                                                          std::ostream& err) {
  const auto paper = printing::paperNamed(request.paper.empty() ? "A4" : request.paper);
  if (!paper) {
    err << "foliora-print: --paper: \"" << request.paper << "\" is not a paper size\n";
    return nullptr;
  }
  if (const auto refusal = printing::bindingRefusal(printing::frameOf(*paper), request.binding)) {
    err << "foliora-print: --" << refusal->setting << ": " << refusal->message << '\n';
    return nullptr;
  }
  auto measure = printing::rowMeasureOn(*paper, request.binding.gutterMm);
  if (!measure->hasFont()) {
    // As printing says it, for the rows are measured in the font they print in.
    err << "foliora-print: no installed font can print \""
        << printing::PrintFont{}.name.toStdString() << "\"\n";
    return nullptr;
  }
  return measure;
}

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
  // Both sides at once need a printer that turns sheets; the edge follows its offer.
  std::optional<booklet::Duplex> duplex;
  if (queue && request.sides == booklet::Sides::All) {
    duplex = booklet::chooseDuplex(queue->duplexOffer(), request.flip, request.turnBacks);
    if (!duplex) {
      err << "foliora-print: "
          << twoPassAdvice(request, queue->name().toStdString(), queue->stacking()) << '\n';
      return 1;
    }
  }
  const bool turnBacks = duplex ? duplex->turnBacks : request.turnBacks.value_or(false);
  // The backs pass follows the way the printer stacks the fronts, unless asked otherwise.
  const bool reversed = request.reversed || (queue && request.sides == booklet::Sides::Backs &&
                                             booklet::backsReversedByDefault(queue->stacking()));
  if (request.testSheet) {
    return runTestSheet(request, request.sides, reversed, queue, duplex, paper, err);
  }

  printing::FontListLoading fontList(sizeBeforeReading(request.bookPath));  // while it loads
  SpooledInput input;
  booklet::Book book;
  if (request.wrap) {
    fontList.wait();  // the rows are measured in the fonts as the book loads
    book.setRowMeasure(
        printing::rowMeasureOn(paper ? *paper : queue->area(), request.binding.gutterMm));
  }
  if (!loadRequestedBook(request, input, book, err)) return 1;
  const auto choice = choiceOf(request, reversed, book, err);
  if (!choice) return 1;
  adviseOnThickness(book, err);
  const QString title = request.bookPath == kStandardStream
                            ? QStringLiteral("standard input")
                            : QFileInfo(QString::fromStdString(request.bookPath)).fileName();

  if (request.mode == CommandLine::Mode::Pdf) {
    auto file = openPdfFile(request, err);
    if (!file) return 1;
    fontList.wait();
    printing::PdfPrinter printer(std::move(file), *paper, title);
    return printWhole(printer, book, *choice, turnBacks, err) ? 0 : 1;
  }

  // The passes of fronts and backs are for a printer that turns no sheet by itself.
  const printing::JobOptions options{request.copies, request.sides == booklet::Sides::All,
                                     duplex ? duplex->edge : booklet::Edge::Short};
  fontList.wait();
  printing::SystemPrinter printer(queue, title, options);
  if (!printWhole(printer, book, *choice, turnBacks, err)) return 1;
  if (request.sides == booklet::Sides::Fronts) {
    err << "foliora-print: " << booklet::stackTurnStep(queue->stacking()) << '\n';
  }
  return 0;
}

}  // namespace cli
