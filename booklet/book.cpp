#include "booklet/book.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "booklet/file_bytes.h"
#include "booklet/numbers.h"
#include "booklet/signatures.h"

namespace booklet {
namespace {

// A later line that begins with "#" and ends in "NP", in either case, breaks the page.
bool isPageBreak(std::string_view line) {
  if (line.size() < 2 || line.front() != '#') return false;
  const char n = line[line.size() - 2];
  const char p = line[line.size() - 1];
  return (n == 'N' || n == 'n') && (p == 'P' || p == 'p');
}

bool isComment(std::string_view line) { return !line.empty() && line.front() == '#'; }

}  // namespace

std::string LoadFailure::message() const { return "Cannot read \"" + path + "\": " + reason; }

std::optional<LoadFailure> Book::LoadFile() {
  if (bookFilePath_.empty()) {
    lineCount_ = 0;
    return std::nullopt;
  }
  return loadBook(bookFilePath_);
}

std::optional<LoadFailure> Book::loadBook(const std::string& path) {
  std::string bytes;
  if (auto reason = readFileBytes(path, bytes)) return LoadFailure{path, *reason};
  // A book too large for the memory left is reported like any unreadable one; the book
  // shown before stays as it was.
  try {
    layout_ = layOut(std::make_shared<const std::string>(std::move(bytes)));
  } catch (const std::bad_alloc&) {
    return LoadFailure{path, "there is not enough memory to lay it out"};
  }
  bookFilePath_ = path;
  lineCount_ = entryCount();
  return std::nullopt;
}

Book::Layout Book::layOut(std::shared_ptr<const std::string> bytes) {
  // Every page holds a header, then its text rows, then blank entries up to its 34th row:
  // a page break empties the rest of its page, and the last page of text ends in blanks.
  // So a page is known by its first text row alone, and an entry is found from its index.
  Layout layout;
  layout.bytes = std::move(bytes);
  const std::string_view text = *layout.bytes;
  const auto startOf = [&](std::string_view line) {
    return static_cast<std::uint64_t>(line.data() - text.data());
  };
  constexpr int kTextRows = kRowsPerPage - 2;

  // The first line is text whatever it holds; an empty file reads as one empty line.
  LineReader reader(text);
  layout.pageFirstRow.push_back(0);
  layout.rowStarts.push_back(startOf(reader.next()));
  int rowsOnPage = 1;

  // After a page break the same emptied line fills the page until the next header.
  bool filling = false;
  std::string_view current;
  while (reader.hasMore()) {
    if (!filling) current = reader.next();
    if (isPageBreak(current)) {
      current = {};
      filling = true;
    }
    if (!isComment(current)) {
      if (!filling) layout.rowStarts.push_back(startOf(current));
      ++rowsOnPage;
    }
    if (rowsOnPage == kTextRows) {
      layout.pageFirstRow.push_back(layout.rowStarts.size());
      rowsOnPage = 0;
      filling = false;
    }
  }
  layout.pageFirstRow.push_back(layout.rowStarts.size());

  // The count runs one ahead here, so a last page of a header and 33 lines also counts
  // the page after it. The book grows to the next multiple of four pages beyond that.
  const long long openPages = static_cast<long long>(layout.pageFirstRow.size()) - 1;
  const long long count = kRowsPerPage * (openPages - 1) + 2 + rowsOnPage + 1;
  const long long pagesInUse = count / kRowsPerPage + 1;
  layout.totalPages = kPagesPerSheet * (pagesInUse / kPagesPerSheet + 1);
  return layout;
}

long long Book::entryCount() const {
  return layout_.totalPages ? kRowsPerPage * layout_.totalPages - 1 : 0;
}

Entry Book::entry(long long index) const {
  if (index < 0 || index >= entryCount()) return Entry();
  const long long page = index / kRowsPerPage;
  const int row = static_cast<int>(index % kRowsPerPage);
  if (row == 0) return Entry::pageHeader(page + 1);
  if (row == 1) return Entry(" ");
  const auto& firstRow = layout_.pageFirstRow;
  if (page + 1 >= static_cast<long long>(firstRow.size())) return Entry();
  const std::uint64_t textRow = firstRow[page] + static_cast<std::uint64_t>(row - 2);
  if (textRow >= firstRow[page + 1]) return Entry();

  // A line ends at its first LF or CR; the CR is looked for only up to the LF, so a file
  // without any CR is not searched to its end.
  const std::string_view text = *layout_.bytes;
  const std::size_t start = layout_.rowStarts[textRow];
  const std::string_view rest = text.substr(start);
  const std::size_t lf = rest.find('\n');
  const std::string_view line = rest.substr(0, lf);
  return Entry(line.substr(0, line.find('\r')));
}

Entry Book::entryAtRounded(double index) const {
  const double rounded = roundHalfEven(index);
  if (!(rounded >= 0) || rounded >= static_cast<double>(entryCount())) return Entry();
  return entry(static_cast<long long>(rounded));
}

std::span<const Entry> Book::pageList(Side side) const {
  if (!pagesShown_) return {};
  return pageLists_[static_cast<int>(side)];
}

long long Book::pageCount() const { return static_cast<long long>(highestPage()); }

void Book::setSheetsPerSignature(int sheets) {
  sheetsPerSignature_ = std::clamp(sheets, 0, kMaxSheetsPerSignature);
}

long long Book::pageOfFirstRow(double start) const {
  // A page with a fraction takes the signature of the page its list begins in; a list
  // that begins outside the book takes none (page 0).
  const double index = roundHalfEven(start);
  if (!(index >= 0) || index >= static_cast<double>(entryCount())) return 0;
  return static_cast<long long>(std::floor(index / kRowsPerPage)) + 1;
}

void Book::PagesShow() {
  pagesShown_ = false;
  pageListBytes_ = layout_.bytes;
  const auto page = readNumber(pageField_);
  if (!page) return;

  // An even page stands on the left, an odd one on the right; its partner T + 1 − P
  // is found from the line count, which is one less than 36·T. Within a signature of
  // pages b + 1 … b + n the partner is b + n + 1 − (P − b), 36·(2b + n − T) entries on.
  const double start = kRowsPerPage * (*page - 1);
  auto& own = pageLists_[static_cast<int>(isWhole(*page / 2) ? Side::Left : Side::Right)];
  auto& partner = &own == &pageLists_[0] ? pageLists_[1] : pageLists_[0];
  for (int row = 0; row < kRowsPerPage; ++row) own[row] = entryAtRounded(start + row);
  const Signature signature = signatureOf(pageOfFirstRow(start), pageCount(), sheetsPerSignature_);
  const double shift =
      static_cast<double>(kRowsPerPage) *
      static_cast<double>(2 * (signature.firstPage - 1) + signature.pageCount - pageCount());
  const double partnerStart =
      static_cast<double>(lineCount_.value_or(0)) - (start + kRowsPerPage) + 1 + shift;
  for (int row = 0; row < kRowsPerPage; ++row) {
    partner[row] = entryAtRounded(partnerStart + row);
  }
  pagesShown_ = true;
}

double Book::highestPage() const {
  if (!lineCount_) return 0;
  return kPagesPerSheet *
         Int((Int(static_cast<double>(*lineCount_) / kRowsPerPage) + 1) / kPagesPerSheet);
}

bool Book::stepPage(double step) {
  // Previous from page 1 stays there; only Next wraps, past the last page to page 1.
  if (!lineCount_) return false;
  if (pageField_.empty()) pageField_ = "0";
  const auto page = readNumber(pageField_);
  if (!page) return false;
  // The rules judge the page as the field will hold it: the written form keeps fifteen
  // significant digits, so a step to 4.999999999999999 is written, and read, as 5.
  pageField_ = plainForm(*page + step);
  const double moved = readNumber(pageField_).value_or(*page + step);
  if (step < 0 && moved == 0) pageField_ = "1";
  if (Int(moved) > highestPage()) pageField_ = "1";
  return true;
}

void Book::NextPage() {
  if (stepPage(+1) && !bookFilePath_.empty()) PagesShow();
}

void Book::PreviousPage() {
  if (stepPage(-1) && !bookFilePath_.empty()) PagesShow();
}

void Book::ApplyTypedPage() {
  const auto page = readNumber(pageField_);
  if (!page || !lineCount_) return;
  if (Int(*page) > highestPage()) pageField_ = "1";
  if (!bookFilePath_.empty()) PagesShow();
}

}  // namespace booklet
