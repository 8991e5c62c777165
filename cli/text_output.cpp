#include "cli/text_output.h"

#include <unistd.h>

#include <cmath>

#include "booklet/book.h"
#include "booklet/numbers.h"
#include "cli/standard_input.h"

namespace cli {

bool loadRequestedBook(const CommandLine& request, SpooledInput& input, booklet::Book& book,
                       std::ostream& err) {
  if (request.bookPath != kStandardStream) {
    if (const auto failure = book.loadBook(request.bookPath)) {
      err << "foliora-print: " << failure->message() << '\n';
      return false;
    }
  } else {
    auto reason = input.spool(STDIN_FILENO);
    if (!reason) {
      if (const auto failure = book.loadBook(input.path())) reason = failure->reason;
    }
    if (reason) {
      err << "foliora-print: Cannot read standard input: " << *reason << '\n';
      return false;
    }
  }
  book.setSheetsPerSignature(request.sheetsPerSignature);
  return true;
}

int runTextRequest(const CommandLine& request, std::ostream& out, std::ostream& err,
                   std::shared_ptr<const booklet::RowMeasure> measure) {
  if (request.mode == CommandLine::Mode::Help) {
    out << helpText();
    return 0;
  }
  if (request.mode == CommandLine::Mode::Version) {
    out << versionText() << '\n';
    return 0;
  }
  // The window's page field also takes a fraction, which shows rows of two pages; a sheet
  // side asked for by its page has a page that is there, or past the last one.
  const auto page = booklet::readNumber(request.page);
  if (request.mode == CommandLine::Mode::Page &&
      !(page && *page >= 1 && *page == std::floor(*page))) {
    err << "foliora-print: --page: \"" << request.page << "\" is not a page number\n";
    return 1;
  }

  SpooledInput input;
  booklet::Book book;
  book.setRowMeasure(std::move(measure));
  if (!loadRequestedBook(request, input, book, err)) return 1;

  if (request.mode == CommandLine::Mode::List) {
    const long long count = book.entryCount();
    for (long long i = 0; i < count && out; ++i) {
      const booklet::Entry entry = book.entry(i);
      const std::string_view text = entry.text();
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.put('\n');
    }
  } else {
    book.setPageField(request.page);
    book.ApplyTypedPage();
    const auto& left = book.pageList(booklet::Side::Left);
    const auto& right = book.pageList(booklet::Side::Right);
    for (std::size_t row = 0; row < left.size(); ++row) {
      out << left[row].text() << '\t' << right[row].text() << '\n';
    }
  }
  out.flush();
  // The rows are read from the book file as they are written out: of a file changed
  // meanwhile, they may be neither the old book's nor the new one's.
  if (book.changedOnDisk()) {
    err << "foliora-print: "
        << (request.bookPath == kStandardStream ? std::string("standard input")
                                                : "\"" + request.bookPath + "\"")
        << " changed while it was read; the rows written may mix two versions of it\n";
    return 1;
  }
  return 0;
}

}  // namespace cli
