/*
 * Provides the pieces of a two-sided print run that go beyond the printer itself: the shell
 * commands for printing a request in two passes, the PDF sink for --pdf, and the test-sheet run.
 * runTestSheet prints through the system printer when a queue is given, and otherwise into a PDF
 * on the given paper. Once the sheet has gone to a queue, it tells on err what to do next for the
 * sides just printed. passCommand repeats only the options that differ from their defaults, so a
 * later pass carries the same printer, signature size, sheets, copies and binding.
 */
#include "cli/two_sided_output.h"

#include <unistd.h>

#include "printing/pdf_file_sink.h"
#include "printing/system_printer.h"
#include "printing/test_sheet.h"

namespace cli {
namespace {

// Names made only of the listed characters pass unchanged. Anything else is wrapped in single
// quotes, and each quote inside becomes '\'' (close, escaped quote, reopen), so it's turns into
// 'it'\''s'.
std::string quoted(const std::string& text) {
  // A name a shell would split or expand is quoted for it.
  if (text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                             "-_./+:=,@") == std::string::npos) {
    return text;
  }
  std::string result = "'";
  for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// The command that prints the other passes of this request.
std::string passCommand(const CommandLine& request, const std::string& sides) {
  std::string command = "foliora-print ";
  // A test-sheet pass names no book; a booklet pass names the book and asks to print it.
  command += request.testSheet ? "--test-sheet" : quoted(request.bookPath) + " --print";
  if (!request.printer.empty()) command += " --printer " + quoted(request.printer);
  // Only a size the user gave is repeated, so each pass falls back to the same default otherwise.
  if (request.sheetsPerSignatureGiven) {
    command += " --sheets-per-signature " + std::to_string(request.sheetsPerSignature);
  }
  if (!request.sheets.empty()) command += " --sheets " + quoted(request.sheets);
  if (request.copies != 1) command += " --copies " + std::to_string(request.copies);
  if (request.binding.boundEdge == booklet::BoundEdge::Right) command += " --binding right";
  return command + " --sides " + sides;
}


}  // namespace

// The standard-stream path writes to the already open standard output; any other path opens that
// file. A notice is reported even though the file is returned for use.
std::unique_ptr<printing::PdfFileSink> openPdfFile(const CommandLine& request, std::ostream& err) {
  auto file = request.pdfPath == kStandardStream
                  ? std::make_unique<printing::PdfFileSink>(STDOUT_FILENO, "standard output")
                  : std::make_unique<printing::PdfFileSink>(request.pdfPath);
  if (!file->isOpen()) {
    err << "foliora-print: " << file->errorString().toStdString() << '\n';
    return nullptr;
  }
  if (!file->notice().empty()) err << "foliora-print: " << file->notice() << '\n';
  return file;
}

// The steps run in order: fronts, then turning the stack as the printer's stacking requires, then
// backs.
std::string twoPassAdvice(const CommandLine& request, const std::string& printer,
                          booklet::Stacking stacking) {
  return "The printer \"" + printer +
         "\" cannot print on both sides of a sheet; nothing was sent. Print the " +
         (request.testSheet ? "test sheet" : "booklet") + " in two passes:\n  1. " +
         passCommand(request, "fronts") + "\n  2. " + booklet::stackTurnStep(stacking) + "\n  3. " +
         passCommand(request, "backs");
}

int runTestSheet(const CommandLine& request, booklet::Sides sides, bool reversed,
                 const std::shared_ptr<printing::PrintQueue>& queue,
                 const std::optional<booklet::Duplex>& duplex,
                 const std::optional<printing::PageArea>& paper, std::ostream& err) {
  const auto pages = printing::testSheetSides(sides, reversed);
  // A known duplex setting decides the turn; without one, the request's --turn-backs does, and its
  // absence means no turn.
  const bool turnBacks = duplex ? duplex->turnBacks : request.turnBacks.value_or(false);
  const std::string settings =
      printing::testSheetSettings(sides, reversed,
                                  duplex ? std::optional(duplex->edge) : std::nullopt, turnBacks)
          .toStdString();
  std::unique_ptr<printing::PdfPrinter> printer;
  if (queue) {
    // The job is two-sided only when every side is printed; without a duplex setting it uses the
    // short edge.
    const printing::JobOptions options{request.copies, sides == booklet::Sides::All,
                                       duplex ? duplex->edge : booklet::Edge::Short};
    printer = std::make_unique<printing::SystemPrinter>(queue, QStringLiteral("Foliora test sheet"),
                                                        options);
  } else {
    // Without a queue, paper must hold a value, since it is dereferenced below.
    auto file = openPdfFile(request, err);
    if (!file) return 1;
    printer = std::make_unique<printing::PdfPrinter>(std::move(file), *paper,
                                                     QStringLiteral("Foliora test sheet"));
  }
  // The lambda holds its own copy of pages, so for each page index it can answer whether that page
  // is a back.
  if (turnBacks) printer->turnPages([pages](long long i) { return pages[std::size_t(i)].back; });
  if (!printing::printTestSheet(*printer, pages, QString::fromStdString(settings))) {
    err << "foliora-print: " << printer->errorString().toStdString() << '\n';
    return 1;
  }
  // PDF output ends here; the advice below concerns a sheet sent to a printer.
  if (!queue) return 0;
  if (const QString note = printer->statusNote(); !note.isEmpty()) {
    err << "foliora-print: " << note.toStdString() << '\n';
  }
  if (sides == booklet::Sides::Fronts) {
    err << "foliora-print: " << booklet::stackTurnStep(queue->stacking()) << " Then print the backs:\n  "
        << passCommand(request, "backs") << '\n';
  } else if (sides == booklet::Sides::Backs) {
    // With backs only, the user checks whether sheet 1's back landed on the right front; --reverse
    // flips the order.
    err << "foliora-print: sheet 1's back belongs on sheet 1's front; where it came out on "
           "sheet 2's, print the backs with --reverse\n";
  } else {
    // Where both sides were printed, the advice names the opposite --turn-backs value from the one
    // just used.
    err << "foliora-print: the test sheet was sent " << settings
        << ". Where its back's arrows point down while the front's point up, print it again "
        << "with --turn-backs " << (turnBacks ? "no" : "yes") << '\n';
  }
  return 0;
}

}  // namespace cli
